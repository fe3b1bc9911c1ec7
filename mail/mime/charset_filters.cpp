#include "mail/mime/charset_filters.h"

#include <algorithm>
#include <cstring>

#include "mail/mime/charset_euc.h"
#include "mail/mime/charset_jis.h"

namespace {

// Converts the text into buffer (grown geometrically, reused from line to line)
// and answers what goes on: the converted text, or the text itself when it
// needs no conversion or must stay as it is.
const char* Convert(const char* text, std::string& buffer, bool (*needs)(const char*, size_t),
                    long (*convert)(const char*, size_t, char*)) {
  if (!text) return "";
  const size_t length = strlen(text);
  if (!needs(text, length)) return text;
  if (buffer.size() < length + 1) buffer.resize(std::max(length + 1, buffer.size() * 2));
  const long n = convert(text, length, &buffer[0]);
  if (n < 0) return text;
  buffer[size_t(n)] = '\0';
  return buffer.c_str();
}

}  // namespace

COutputFilter* CJisToSjisFilter::WriteText(const char* text) {
  return COutputFilter::WriteText(Convert(text, m_scratch, NeedsJisConversion, ConvertJisToSjis));
}

COutputFilter* CEucToSjisFilter::WriteText(const char* text) {
  return COutputFilter::WriteText(Convert(text, m_scratch, NeedsEucConversion, ConvertEucToSjis));
}

COutputFilter* CCharsetToSjisFilter::WriteText(const char* text) {
  if (!text) return COutputFilter::WriteText(text);
  m_scratch.clear();
  m_converter.Convert(text, strlen(text), m_scratch, m_how);
  return COutputFilter::WriteText(m_scratch.c_str());
}
