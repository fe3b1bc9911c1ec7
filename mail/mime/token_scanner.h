// CTokenScanner: walks the tokens of a text split at a set of delimiter bytes.
// A scanner is a value: compare it with the end-state scanner to know when to stop.
//
//   for (CTokenScanner s(text, ";"); s != CTokenScanner(); s.Advance()) use(s.Token());
#pragma once
#include <string>

class CTokenScanner {
 public:
  // The end state: no token.
  CTokenScanner();
  // Holds the first token of text, or is in the end state when there is none.
  CTokenScanner(const std::string& text, const std::string& delimiters);

  void Advance();
  // A copy of the scanner as it was; this one moves on.
  CTokenScanner PostAdvance();

  const std::string& Token() const { return m_token; }
  int TokenStart() const { return m_tokenStart; }
  int TokenEnd() const { return m_tokenEnd; }

  // Scanners are equal when they stand at the same token; texts are not compared.
  bool operator==(const CTokenScanner& other) const {
    return m_tokenStart == other.m_tokenStart && m_tokenEnd == other.m_tokenEnd;
  }
  bool operator!=(const CTokenScanner& other) const { return !(*this == other); }

 protected:
  CTokenScanner(const std::string& text, const std::string& delimiters, bool quoteAware);

 private:
  bool IsDelimiter(char c) const;
  // Width of the character at pos: 2 for a Shift_JIS pair, else 1.
  int CharWidth(int pos) const;
  int FindTokenStart(int from) const;
  int FindTokenEnd(int from) const;

  std::string m_text;
  std::string m_delimiters;
  std::string m_token;
  int m_tokenStart;
  int m_tokenEnd;
  bool m_quoteAware;
};

// As CTokenScanner, but a delimiter between double quotes does not end a token.
class CQuotedTokenScanner : public CTokenScanner {
 public:
  CQuotedTokenScanner() = default;
  CQuotedTokenScanner(const std::string& text, const std::string& delimiters)
      : CTokenScanner(text, delimiters, true) {}

  CQuotedTokenScanner PostAdvance();
};
