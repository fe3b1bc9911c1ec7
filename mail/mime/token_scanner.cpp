#include "mail/mime/token_scanner.h"

#include "platform/sjis.h"

namespace {

bool IsTrailByte(unsigned char c) {
  return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

}  // namespace

CTokenScanner::CTokenScanner() : tokenStart_(-1), tokenEnd_(-1), quoteAware_(false) {}

CTokenScanner::CTokenScanner(const std::string& text, const std::string& delimiters)
    : CTokenScanner(text, delimiters, false) {}

CTokenScanner::CTokenScanner(const std::string& text, const std::string& delimiters,
                             bool quoteAware)
    : text_(text), delimiters_(delimiters), tokenStart_(-1), tokenEnd_(0), quoteAware_(quoteAware) {
  Advance();
}

bool CTokenScanner::IsDelimiter(char c) const {
  return delimiters_.find(c) != std::string::npos;
}

// A delimiter byte inside a double-byte character is not a delimiter.
int CTokenScanner::CharWidth(int pos) const {
  const size_t p = static_cast<size_t>(pos);
  if (p + 1 < text_.size() && sjis::IsLeadByte(static_cast<unsigned char>(text_[p])) &&
      IsTrailByte(static_cast<unsigned char>(text_[p + 1]))) {
    return 2;
  }
  return 1;
}

int CTokenScanner::FindTokenStart(int from) const {
  const int length = static_cast<int>(text_.size());
  for (int i = from; i < length; i += CharWidth(i)) {
    if (!IsDelimiter(text_[size_t(i)])) return i;
  }
  return -1;
}

int CTokenScanner::FindTokenEnd(int from) const {
  const int length = static_cast<int>(text_.size());
  bool inQuotes = false;
  for (int i = from; i < length; i += CharWidth(i)) {
    const char c = text_[size_t(i)];
    if (quoteAware_ && c == '"') {
      inQuotes = !inQuotes;
    } else if (!inQuotes && IsDelimiter(c)) {
      return i;
    }
  }
  return -1;
}

void CTokenScanner::Advance() {
  if (tokenEnd_ == -1) {
    tokenStart_ = -1;
    token_.clear();
    return;
  }
  tokenStart_ = FindTokenStart(tokenEnd_);
  if (tokenStart_ == -1) {
    tokenEnd_ = -1;
    token_.clear();
    return;
  }
  tokenEnd_ = FindTokenEnd(tokenStart_);
  const size_t count = tokenEnd_ == -1 ? std::string::npos : size_t(tokenEnd_ - tokenStart_);
  token_.assign(text_, size_t(tokenStart_), count);
}

CTokenScanner CTokenScanner::PostAdvance() {
  CTokenScanner before(*this);
  Advance();
  return before;
}

CQuotedTokenScanner CQuotedTokenScanner::PostAdvance() {
  CQuotedTokenScanner before(*this);
  Advance();
  return before;
}
