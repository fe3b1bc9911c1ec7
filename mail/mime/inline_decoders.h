// The decoder of a uuencoded file written into the text of a body. It decodes
// as the transfer decoder does and also keeps the name of the "begin" line for
// the file's link (a BinHex block's CBinHexDecodeFilter keeps its own).
#pragma once
#include <string>

#include "mail/mime/uu_decoder.h"

// uudecode; the name is the text after "begin", the mode digits and the blanks
// ("attach.dat" when nothing follows them).
class CInlineUudecodeFilter : public CUudecodeFilter {
 public:
  explicit CInlineUudecodeFilter(COutputFilter* next) : CUudecodeFilter(next) {}

  COutputFilter* WriteText(const char* text) override;
  const std::string& GetName() const { return m_name; }

  // The name of a "begin" line that really opens a uuencoded file: "begin",
  // blanks, three or four octal mode digits, blanks and a name. False for any
  // other line ("begin the meeting" opens nothing).
  static bool ParseBeginLine(const char* line, std::string* name);

 private:
  std::string m_name;
  bool m_begun = false;
};
