/*
 * Splits text into tokens between delimiter bytes, stepping over double-byte Shift_JIS characters
 * so their trail bytes never count as delimiters. The constructor finds the first token, and each
 * Advance searches from the end of the current one. An m_tokenEnd of -1 marks a token that ran to
 * the end of the text; the next Advance after it leaves no token.
 */
#include "mail/mime/token_scanner.h"

#include "platform/sjis.h"

namespace {

bool IsTrailByte(unsigned char c) {
  return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

}  // namespace

CTokenScanner::CTokenScanner() : m_tokenStart(-1), m_tokenEnd(-1), m_quoteAware(false) {}

CTokenScanner::CTokenScanner(const std::string& text, const std::string& delimiters)
    : CTokenScanner(text, delimiters, false) {}

CTokenScanner::CTokenScanner(const std::string& text, const std::string& delimiters,
                             bool quoteAware)
    : m_text(text),
      m_delimiters(delimiters),
      m_tokenStart(-1),
      m_tokenEnd(0),
      m_quoteAware(quoteAware) {
  Advance();
}

bool CTokenScanner::IsDelimiter(char c) const {
  return m_delimiters.find(c) != std::string::npos;
}

// A delimiter byte inside a double-byte character is not a delimiter.
int CTokenScanner::CharWidth(int pos) const {
  const size_t p = static_cast<size_t>(pos);
  if (p + 1 < m_text.size() && sjis::IsLeadByte(static_cast<unsigned char>(m_text[p])) &&
      IsTrailByte(static_cast<unsigned char>(m_text[p + 1]))) {
    return 2;
  }
  return 1;
}

int CTokenScanner::FindTokenStart(int from) const {
  const int length = static_cast<int>(m_text.size());
  for (int i = from; i < length; i += CharWidth(i)) {
    if (!IsDelimiter(m_text[size_t(i)])) return i;
  }
  return -1;
}

int CTokenScanner::FindTokenEnd(int from) const {
  const int length = static_cast<int>(m_text.size());
  bool inQuotes = false;
  for (int i = from; i < length; i += CharWidth(i)) {
    const char c = m_text[size_t(i)];
    // Quotes stay in the token and only suspend delimiters. With ',' as the delimiter, a="x,y",b
    // gives a="x,y" and then b.
    if (m_quoteAware && c == '"') {
      inQuotes = !inQuotes;
    } else if (!inQuotes && IsDelimiter(c)) {
      return i;
    }
  }
  return -1;
}

void CTokenScanner::Advance() {
  if (m_tokenEnd == -1) {
    m_tokenStart = -1;
    m_token.clear();
    return;
  }
  m_tokenStart = FindTokenStart(m_tokenEnd);
  if (m_tokenStart == -1) {
    m_tokenEnd = -1;
    m_token.clear();
    return;
  }
  m_tokenEnd = FindTokenEnd(m_tokenStart);
  const size_t count = m_tokenEnd == -1 ? std::string::npos : size_t(m_tokenEnd - m_tokenStart);
  // With "a,,b" and ',', the tokens are "a" (end 1) and then "b" (end -1). The next Advance clears
  // the token.
  m_token.assign(m_text, size_t(m_tokenStart), count);
}

CTokenScanner CTokenScanner::PostAdvance() {
  // Returns a copy from before the advance, like a post-increment.
  CTokenScanner before(*this);
  Advance();
  return before;
}

CQuotedTokenScanner CQuotedTokenScanner::PostAdvance() {
  CQuotedTokenScanner before(*this);
  Advance();
  return before;
}
