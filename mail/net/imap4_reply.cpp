#include "mail/net/imap4_reply.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "mail/net/socket_reader.h"
#include "platform/decimal.h"
#include "platform/sjis.h"

namespace {

// Nesting is bounded, whatever a server sends; a response's bytes are
// bounded by the reader's message cap.
constexpr int kMaxDepth = 64;
// Marks where a literal's bytes stood in the kept line.
constexpr char kLiteralMark = '\n';

// The byte count of a literal announced at the end of the line, or -1.
long long AnnouncedLiteral(const std::string& line) {
  if (line.empty() || line.back() != '}') return -1;
  size_t open = line.rfind('{');
  if (open == std::string::npos) return -1;
  std::string digits = line.substr(open + 1, line.size() - open - 2);
  int64_t count = 0;
  // A count too large to parse is still a literal: the cap refuses it.
  if (!decimal::Parse(digits.c_str(), decimal::DigitsOnly(0, INT64_MAX), &count)) {
    return digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos
               ? -1
               : INT64_MAX;
  }
  return count;
}

class ItemParser {
 public:
  ItemParser(const std::string& text, const std::vector<std::string>& literals)
      : m_text(text), m_literals(literals) {}

  bool ParseItems(CImap4Items& out, int depth, bool inList) {
    if (depth > kMaxDepth) return false;
    for (;;) {
      while (m_at < m_text.size() && m_text[m_at] == ' ') ++m_at;
      if (m_at >= m_text.size()) return true;  // an unclosed list ends here
      char c = m_text[m_at];
      if (c == ')') {
        ++m_at;
        if (inList) return true;
        continue;
      }
      CImap4Item item;
      if (c == '(') {
        ++m_at;
        item.kind = CImap4Item::kList;
        if (!ParseItems(item.items, depth + 1, true)) return false;
      } else if (c == '"') {
        ParseQuoted(item);
      } else if (!ParseLiteral(item)) {
        ParseAtom(item);
      }
      out.push_back(std::move(item));
    }
  }

 private:
  void ParseQuoted(CImap4Item& item) {
    item.kind = CImap4Item::kString;
    for (++m_at; m_at < m_text.size() && m_text[m_at] != '"'; ++m_at) {
      if (m_text[m_at] == '\\' && m_at + 1 < m_text.size()) ++m_at;
      item.text += m_text[m_at];
    }
    ++m_at;  // the closing quote
  }

  bool ParseLiteral(CImap4Item& item) {
    if (m_text[m_at] != '{') return false;
    size_t close = m_text.find('}', m_at);
    if (close == std::string::npos || close + 1 >= m_text.size() ||
        m_text[close + 1] != kLiteralMark || m_literal >= m_literals.size()) {
      return false;
    }
    item.kind = CImap4Item::kString;
    item.text = m_literals[m_literal++];
    m_at = close + 2;
    return true;
  }

  // An atom runs to a blank or a parenthesis; a bracketed section inside it
  // ("BODY[HEADER.FIELDS (A B)]") is part of it, blanks and all.
  void ParseAtom(CImap4Item& item) {
    item.kind = CImap4Item::kAtom;
    while (m_at < m_text.size()) {
      char c = m_text[m_at];
      if (c == ' ' || c == '(' || c == ')' || c == kLiteralMark) break;
      if (c == '[') {
        size_t close = m_text.find(']', m_at);
        size_t end = close == std::string::npos ? m_text.size() : close + 1;
        item.text.append(m_text, m_at, end - m_at);
        m_at = end;
        continue;
      }
      item.text += c;
      ++m_at;
    }
    if (item.text.empty()) ++m_at;  // a stray mark
  }

  const std::string& m_text;
  const std::vector<std::string>& m_literals;
  size_t m_at = 0;
  size_t m_literal = 0;
};

}  // namespace

bool CImap4Item::IsAtom(const char* word) const {
  return kind == kAtom && sjis::CompareNoCase(text.data(), text.size(), word, strlen(word)) == 0;
}

bool CImap4Response::Read(CSocketReader& reader) {
  m_line.clear();
  m_first.clear();
  m_literals.clear();
  m_items.clear();
  size_t total = 0;
  for (;;) {
    CString line;
    if (!reader.ReadLine(line)) return false;
    m_line += line.str();
    total += size_t(line.GetLength());
    long long count = AnnouncedLiteral(line.str());
    if (count < 0) break;
    std::string bytes;
    if (uint64_t(count) > reader.GetMessageCap() - std::min(total, reader.GetMessageCap())) {
      reader.Exceed(CSocketReader::Limit::kSize);
      return false;
    }
    total += size_t(count);
    if (!reader.ReadBytes(bytes, size_t(count))) return false;
    m_literals.push_back(std::move(bytes));
    m_line += kLiteralMark;
  }
  return Parse();
}

bool CImap4Response::Parse() {
  size_t blank = m_line.find(' ');
  m_first = m_line.substr(0, blank);
  if (blank == std::string::npos) return true;
  std::string rest = m_line.substr(blank + 1);
  ItemParser parser(rest, m_literals);
  return parser.ParseItems(m_items, 0, false);
}

bool CImap4Response::IsOk(const CString& tag) const {
  return HasTag(tag) && !m_items.empty() && m_items[0].IsAtom("OK");
}

const CImap4Item* FindItemAfter(const CImap4Items& items, const char* word) {
  for (size_t i = 0; i + 1 < items.size(); ++i) {
    if (items[i].IsAtom(word)) return &items[i + 1];
  }
  return nullptr;
}
