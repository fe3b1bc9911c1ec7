// One IMAP4 command line as it goes out: the tag, the command and its
// arguments. Strings go out quoted (with '"' and '\' escaped) or, when they
// hold 8-bit bytes, as literals, whose bytes the server asks for with a
// continuation. A string holding CR or LF makes the whole command unsendable.
#pragma once
#include <string>
#include <vector>

#include "platform/cstring.h"

class CImap4Command {
 public:
  CImap4Command(const CString& tag, const char* command);

  // Added as they are: numbers, keywords and item lists of this client.
  CImap4Command& Atom(const char* text);
  CImap4Command& String(const char* text);

  bool IsSendable() const { return m_sendable; }
  // The lines to send; after each but the last one, the literal of the same
  // index follows once the server asked for it.
  const std::vector<std::string>& Lines() const { return m_lines; }
  const std::vector<std::string>& Literals() const { return m_literals; }

 private:
  std::vector<std::string> m_lines;
  std::vector<std::string> m_literals;
  bool m_sendable = true;
};
