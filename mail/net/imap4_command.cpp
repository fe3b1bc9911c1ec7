/*
 * Builds an IMAP4 command's lines: each argument is appended to the last line, and a literal ends
 * that line so later arguments go on a new one.
 */
#include "mail/net/imap4_command.h"

#include <cstring>

#include "mail/net/protocol_argument.h"

namespace {

bool HasEightBitByte(const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p >= 0x80) return true;
  }
  return false;
}

}  // namespace

CImap4Command::CImap4Command(const CString& tag, const char* command) {
  m_lines.push_back(tag.str() + " " + command);
}

CImap4Command& CImap4Command::Atom(const char* text) {
  // A rejected argument is left out and only marks the command unsendable; later calls still
  // append.
  if (!IsSafeProtocolArgument(text)) {
    m_sendable = false;
    return *this;
  }
  m_lines.back() += ' ';
  m_lines.back() += text;
  return *this;
}

CImap4Command& CImap4Command::String(const char* text) {
  if (!IsSafeProtocolArgument(text)) {
    m_sendable = false;
    return *this;
  }
  std::string& line = m_lines.back();
  if (HasEightBitByte(text)) {
    // Example: a 4-byte text with an 8-bit byte adds " {4}" and is stored whole, outside the line.
    line += " {" + std::to_string(std::strlen(text)) + "}";
    m_literals.push_back(text);
    m_lines.emplace_back();
    return *this;
  }
  line += " \"";
  for (const char* p = text; *p; ++p) {
    if (*p == '"' || *p == '\\') line += '\\';
    line += *p;
  }
  line += '"';
  return *this;
}
