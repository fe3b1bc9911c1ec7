/*
 * Holds one header field whose value keeps each continuation line joined to the previous one by a
 * TAB. AppendContinuation builds that form, SplitLines cuts it back into segments, and GetValue
 * unfolds it into one line. Tokenize caches that line cut at '/' and ';' for GetToken and
 * GetParameter. Write and WriteDecoded send the segments to a sink.
 */
#include "mail/mime/header_field.h"

#include <new>

#include "mail/mime/header_decoder.h"
#include "mail/mime/output_filter.h"
#include "mail/mime/token_scanner.h"
#include "platform/sjis.h"

// Unfolding takes out the line break only: the blank or TAB that began the
// continuation stays, as one blank in place of the TAB the segments are
// joined by. A TAB of the value's own is whitespace too, shown as a blank.
void AppendUnfolded(const std::string& stored, std::string& out) {
  out.reserve(out.size() + stored.size());
  for (size_t i = 0; i < stored.size(); ++i) {
    // Example: a stored "text/plain;\t charset=x" becomes "text/plain;  charset=x", because the
    // TAB turns into a blank and the continuation keeps its own. A run of TABs gives a single
    // blank.
    if (stored[i] != '\t') {
      out += stored[i];
    } else if (i == 0 || stored[i - 1] != '\t') {
      out += ' ';
    }
  }
}

CMailHeaderField::CMailHeaderField(const std::string& name, const std::string& value)
    : m_name(name), m_value(value) {}

CMailHeaderField::~CMailHeaderField() = default;

void CMailHeaderField::AppendContinuation(const char* text, size_t length) {
  // The first segment gets no TAB, so the value never starts with a separator.
  if (!m_value.empty()) m_value += '\t';
  m_value.append(text, length);
}

void CMailHeaderField::SplitLines(std::vector<std::string>& lines) const {
  const CTokenScanner end;
  for (CTokenScanner s(m_value, "\t"); s != end; s.Advance()) lines.push_back(s.Token());
}

// Appends to out rather than replacing it, so the caller passes an empty string.
void CMailHeaderField::GetValue(std::string& out) const {
  AppendUnfolded(m_value, out);
}

void CMailHeaderField::GetValue(CString& out) const {
  GetValue(out.str());
}

bool CMailHeaderField::Tokenize() {
  // The tokens are built once, on first use, and reused by later calls.
  if (m_tokens) return true;
  // If the allocation fails, Tokenize returns false, and GetToken and GetParameter then report no
  // result.
  m_tokens.reset(new (std::nothrow) std::vector<std::string>);
  if (!m_tokens) return false;
  std::string joined;
  GetValue(joined);
  const CQuotedTokenScanner end;
  for (CQuotedTokenScanner s(joined, "/;"); s != end; s.Advance()) {
    const std::string& token = s.Token();
    const size_t first = token.find_first_not_of(' ');
    // Tokens made only of blanks are dropped, so token numbers skip over them.
    if (first == std::string::npos) continue;
    const size_t last = token.find_last_not_of(' ');
    m_tokens->push_back(token.substr(first, last - first + 1));
  }
  return true;
}

bool CMailHeaderField::GetToken(int n, std::string& out) {
  if (!Tokenize() || n < 0 || size_t(n) >= m_tokens->size()) return false;
  out = (*m_tokens)[size_t(n)];
  return true;
}

bool CMailHeaderField::GetParameter(const char* name, std::string& out) {
  if (!Tokenize()) return false;
  const size_t nameLength = std::char_traits<char>::length(name);
  for (const std::string& token : *m_tokens) {
    // Takes the first token that begins with name, ignoring letter case.
    if (token.size() < nameLength ||
        sjis::CompareNoCase(token.data(), nameLength, name, nameLength) != 0) {
      continue;
    }
    const size_t equals = token.find('=');
    // A token without '=' gives an empty out, yet still counts as found.
    if (equals == std::string::npos) {
      out.clear();
      return true;
    }
    // The value starts after any quotes and blanks that follow '=' and ends before the next quote:
    // charset="utf-8" gives utf-8.
    const size_t start = token.find_first_not_of("\" ", equals + 1);
    if (start == std::string::npos) {
      out.clear();
      return true;
    }
    const size_t quote = token.find('"', start);
    out = token.substr(start, quote == std::string::npos ? std::string::npos : quote - start);
    return true;
  }
  return false;
}

void CMailHeaderField::Write(COutputFilter* sink) const {
  WriteSegments(sink, false);
}

void CMailHeaderField::WriteDecoded(COutputFilter* sink) const {
  WriteSegments(sink, true);
}

// Each continuation goes out behind one blank, whatever whitespace it had.
void CMailHeaderField::WriteSegments(COutputFilter* sink, bool decode) const {
  std::vector<std::string> segments;
  SplitLines(segments);
  std::string text;
  CString decoded;
  for (size_t i = 0; i < segments.size(); ++i) {
    // The first segment goes out behind "name: ".
    text.assign(i == 0 ? m_name + ": " : std::string(" "));
    if (decode) {
      // Each segment is decoded on its own, with the default geta handling.
      DecodeMimeHeader(CString(segments[i]), decoded);
      text += decoded.str();
    } else {
      text += segments[i];
    }
    sink->WriteText(text.c_str());
  }
}
