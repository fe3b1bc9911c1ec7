/*
 * Recognises the line that opens a uuencoded file in body text and keeps its name, then passes
 * every line, the opening one included, on to the ordinary uudecoder.
 */
#include "mail/mime/inline_decoders.h"

#include <cstring>

#include "platform/sjis.h"

namespace {

const char* SkipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

}  // namespace

bool CInlineUudecodeFilter::ParseBeginLine(const char* line, std::string* name) {
  if (!line || strlen(line) < 6 || sjis::CompareNoCase(line, 6, "begin ", 6) != 0) return false;
  const char* p = SkipBlanks(line + 6);
  const char* digits = p;
  while (*p >= '0' && *p <= '7') ++p;
  const size_t modeLength = size_t(p - digits);
  // For example, "begin 644 a.txt" has three mode digits and then a blank, so it passes; "begin 64
  // a" and "begin 6440a" both fail.
  if (modeLength < 3 || modeLength > 4 || (*p != ' ' && *p != '\t')) return false;
  p = SkipBlanks(p);
  if (!*p) return false;
  if (name) *name = p;
  return true;
}

COutputFilter* CInlineUudecodeFilter::WriteText(const char* text) {
  if (!m_begun) {
    m_begun = true;
    if (!ParseBeginLine(text, &m_name)) m_name = "attach.dat";
  }
  return CUudecodeFilter::WriteText(text);
}
