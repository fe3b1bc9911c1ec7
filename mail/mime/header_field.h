// CMailHeaderField: one header field of a message, a MIME part or a form part:
// the name as written and the value with its folded segments joined by TAB.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/cstring.h"

class COutputFilter;

// A value as stored (segments joined by TAB) unfolded onto out: each run of
// TABs, a fold or the value's own, reads as one blank.
void AppendUnfolded(const std::string& stored, std::string& out);

class CMailHeaderField {
 public:
  CMailHeaderField(const std::string& name, const std::string& value);
  virtual ~CMailHeaderField();
  CMailHeaderField(const CMailHeaderField&) = delete;
  CMailHeaderField& operator=(const CMailHeaderField&) = delete;

  const std::string& GetName() const { return m_name; }
  // The value as stored: segments joined by TAB.
  const std::string& GetStoredValue() const { return m_value; }

  // Adds a continuation line; only the parser calls it, before tokens are asked for.
  void AppendContinuation(const char* text, size_t length);

  // The folded segments of the value (split at TAB, empty ones dropped).
  void SplitLines(std::vector<std::string>& lines) const;
  // The value unfolded: each fold, and each TAB, reads as one blank ('a', fold, 'b'
  // reads "a b").
  void GetValue(CString& out) const;
  void GetValue(std::string& out) const;

  bool Tokenize();
  bool GetToken(int n, std::string& out);
  // Prefix match on the tokens: "name" finds 'name-list' before 'name=x'.
  bool GetParameter(const char* name, std::string& out);

  // Re-output as "Name: first" and " next" texts, as stored or RFC 2047-decoded.
  void Write(COutputFilter* sink) const;
  void WriteDecoded(COutputFilter* sink) const;

 private:
  void WriteSegments(COutputFilter* sink, bool decode) const;

  std::string m_name;
  std::string m_value;
  std::unique_ptr<std::vector<std::string>> m_tokens;
};
