#include "mail/mime/html_parser_input.h"

#include <cstring>
#include <map>
#include <vector>

#include "platform/cp932.h"
#include "platform/sjis.h"

namespace {

// Private-use plane 15: U+F0000 + byte for a single byte, U+F0000 + (lead << 8
// | trail) for a double-byte character.
constexpr uint32_t kPrivateBase = 0xF0000;
constexpr uint32_t kPrivateLast = 0xFFFFD;

// Far deeper than any mail's tables nest, and still fast to parse.
constexpr int kMaxDepth = 256;
constexpr int kMaxAttributes = 64;

bool IsTrailByte(unsigned char c) {
  return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsOneOf(const std::string& name, const char* const* names) {
  for (; *names; ++names) {
    if (name == *names) return true;
  }
  return false;
}

const char* const kVoid[] = {"area",   "base",  "basefont", "bgsound",  "br",    "col",
                             "embed",  "frame", "hr",       "image",    "img",   "input",
                             "keygen", "link",  "meta",     "menuitem", "param", "source",
                             "track",  "wbr",   nullptr};
// Their content is text up to their end tag (outside SVG and MathML).
const char* const kRawText[] = {"script", "style",   "textarea", "title", "xmp",
                                "iframe", "noembed", "noframes", nullptr};
// Closed early, the parser opens them again: they count until their end tag.
const char* const kFormatting[] = {"a", "b",     "big",    "code",   "em", "font", "i",    "nobr",
                                   "s", "small", "strike", "strong", "tt", "u",    nullptr};

// A tag as the HTML tokenizer reads it.
struct Tag {
  std::string name;  // ASCII letters in lower case
  size_t end = 0;    // just after its '>'
  int attributes = 0;
  bool selfClosing = false;
  bool complete = false;  // false: the text ended inside it
};

// Reads the tag whose name begins at p, by the tokenizer's attribute states,
// so that a '>' inside a quoted value does not end it.
Tag ReadTag(const char* s, size_t n, size_t p) {
  Tag tag;
  while (p < n && !IsSpace(s[p]) && s[p] != '/' && s[p] != '>') {
    tag.name += sjis::ToLowerAscii(s[p]);
    ++p;
  }
  enum {
    kBefore,
    kName,
    kAfterName,
    kBeforeValue,
    kQuoted,
    kUnquoted,
    kAfterQuoted
  } state = kBefore;
  char quote = 0;
  for (; p < n; ++p) {
    const char c = s[p];
    switch (state) {
      case kBefore:
      case kAfterName:
        if (IsSpace(c)) break;
        if (c == '/') {
          tag.selfClosing = p + 1 < n && s[p + 1] == '>';
          break;
        }
        if (c == '>') {
          tag.end = p + 1;
          tag.complete = true;
          return tag;
        }
        if (c == '=' && state == kAfterName) {
          state = kBeforeValue;
          break;
        }
        ++tag.attributes;
        state = kName;
        break;
      case kName:
        if (IsSpace(c)) state = kAfterName;
        if (c == '/') state = kBefore, --p;
        if (c == '=') state = kBeforeValue;
        if (c == '>') state = kBefore, --p;
        break;
      case kBeforeValue:
        if (IsSpace(c)) break;
        if (c == '"' || c == '\'') {
          quote = c;
          state = kQuoted;
        } else if (c == '>') {
          state = kBefore, --p;
        } else {
          state = kUnquoted;
        }
        break;
      case kQuoted:
        if (c == quote) state = kAfterQuoted;
        break;
      case kUnquoted:
        if (IsSpace(c)) state = kBefore;
        if (c == '>') state = kBefore, --p;
        break;
      case kAfterQuoted:
        state = kBefore;
        if (!IsSpace(c)) --p;
        break;
    }
  }
  return tag;
}

// Where the comment or other markup declaration at p ("<!" or "<?") ends:
// the earliest place the parser may end it.
size_t DeclarationEnd(const char* s, size_t n, size_t p) {
  if (n - p >= 4 && memcmp(s + p, "<!--", 4) == 0) {
    size_t q = p + 4;
    if (q < n && s[q] == '>') return q + 1;
    if (n - q >= 2 && memcmp(s + q, "->", 2) == 0) return q + 2;
    for (; q + 2 < n; ++q) {
      if (memcmp(s + q, "-->", 3) == 0) return q + 3;
      if (q + 3 < n && memcmp(s + q, "--!>", 4) == 0) return q + 4;
    }
    return n;
  }
  const void* close = memchr(s + p, '>', n - p);
  return close ? size_t(static_cast<const char*>(close) - s) + 1 : n;
}

// Where the text of a raw-text element ends: at the first "</name" followed
// by a blank, '/' or '>' (the parser may end it there, never earlier).
size_t RawTextEnd(const char* s, size_t n, size_t p, const std::string& name) {
  for (; p + 2 + name.size() <= n; ++p) {
    if (s[p] != '<' || s[p + 1] != '/') continue;
    if (sjis::CompareNoCase(s + p + 2, name.size(), name.c_str(), name.size()) != 0) continue;
    const size_t after = p + 2 + name.size();
    if (after == n || IsSpace(s[after]) || s[after] == '/' || s[after] == '>') return p;
  }
  return n;
}

// Follows the nesting the parser will build, as an upper bound: open
// elements by their end tags, formatting elements also after they were
// closed early (the parser reopens them), tables with the rows it adds.
class CNestingGauge {
 public:
  bool InForeign() const { return m_foreign > 0; }

  // False when the element would nest too deep (nothing is counted then).
  bool Open(const Tag& tag) {
    if (IsOneOf(tag.name, kVoid) || (m_foreign > 0 && tag.selfClosing)) return true;
    const int weight = tag.name == "table" ? 3 : tag.name == "tr" ? 2 : 1;
    const bool formatting = IsOneOf(tag.name, kFormatting);
    if (m_depth + weight + (formatting ? 1 : 0) > kMaxDepth) return false;
    m_open.push_back({tag.name, weight});
    m_depth += weight;
    if (tag.name == "svg" || tag.name == "math") ++m_foreign;
    if (formatting) {
      ++m_formatting[tag.name];
      ++m_depth;
    }
    return true;
  }

  void Close(const std::string& name) {
    for (size_t i = m_open.size(); i-- > 0;) {
      if (m_open[i].name != name) continue;
      while (m_open.size() > i) {
        m_depth -= m_open.back().weight;
        if (m_open.back().name == "svg" || m_open.back().name == "math") --m_foreign;
        m_open.pop_back();
      }
      break;
    }
    auto it = m_formatting.find(name);
    if (it != m_formatting.end() && it->second > 0) {
      --it->second;
      --m_depth;
    }
  }

 private:
  struct Element {
    std::string name;
    int weight;
  };
  std::vector<Element> m_open;
  std::map<std::string, int> m_formatting;
  int m_depth = 0;
  int m_foreign = 0;
};

class CParserInput {
 public:
  CParserInput(const char* s, size_t n, std::string& out) : m_s(s), m_n(n), m_out(out) {}

  void Run() {
    while (m_p < m_n) {
      if (m_s[m_p] != '<') {
        CopyChar();
        continue;
      }
      if (!Markup()) {
        CopyAsText(m_n);
        return;
      }
    }
  }

 private:
  // The markup at '<'; false when the rest must go as text.
  bool Markup() {
    const char next = m_p + 1 < m_n ? m_s[m_p + 1] : '\0';
    if (next == '!' || next == '?') {
      Copy(DeclarationEnd(m_s, m_n, m_p));
      return true;
    }
    const bool end = next == '/';
    const size_t nameAt = m_p + (end ? 2 : 1);
    if (nameAt >= m_n || !IsAsciiLetter(m_s[nameAt])) {
      if (end && nameAt < m_n) {
        Copy(DeclarationEnd(m_s, m_n, m_p));  // "</ x>" is a comment to the parser
      } else {
        CopyChar();
      }
      return true;
    }
    const Tag tag = ReadTag(m_s, m_n, nameAt);
    if (!tag.complete) {
      Copy(m_n);  // the parser drops a tag the text ends in
      return true;
    }
    if (tag.attributes > kMaxAttributes) return false;
    if (end) {
      m_gauge.Close(tag.name);
      Copy(tag.end);
      return true;
    }
    if (!m_gauge.Open(tag)) return false;
    Copy(tag.end);
    if (!m_gauge.InForeign() && IsOneOf(tag.name, kRawText))
      Copy(RawTextEnd(m_s, m_n, m_p, tag.name));
    return true;
  }

  void CopyChar() {
    const unsigned char c = static_cast<unsigned char>(m_s[m_p]);
    if (c < 0x80) {
      if (c) m_out += char(c);
      ++m_p;
    } else if (ShiftJisCharWidth(m_s, m_p, m_n) == 2) {
      cp932::AppendUtf8(
          m_out, kPrivateBase + (uint32_t(c) << 8 | static_cast<unsigned char>(m_s[m_p + 1])));
      m_p += 2;
    } else {
      cp932::AppendUtf8(m_out, kPrivateBase + c);
      ++m_p;
    }
  }

  void Copy(size_t to) {
    while (m_p < to) CopyChar();
  }

  void CopyAsText(size_t to) {
    while (m_p < to) {
      if (m_s[m_p] == '<') {
        m_out += "&lt;";
        ++m_p;
      } else {
        CopyChar();
      }
    }
  }

  const char* m_s;
  size_t m_n;
  size_t m_p = 0;
  std::string& m_out;
  CNestingGauge m_gauge;
};

}  // namespace

void MakeParserInput(const char* html, size_t length, std::string& out) {
  out.reserve(out.size() + length + length / 2);
  CParserInput(html, length, out).Run();
}

size_t ShiftJisCharWidth(const char* s, size_t i, size_t n) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  return sjis::IsLeadByte(c) && i + 1 < n && IsTrailByte(static_cast<unsigned char>(s[i + 1])) ? 2
                                                                                               : 1;
}

size_t DecodeUtf8(const char* p, const char* end, uint32_t* cp) {
  const unsigned char c = static_cast<unsigned char>(*p);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (n == 0 || size_t(end - p) < n) {
    *cp = 0xFFFD;
    return 1;
  }
  uint32_t value = n == 1 ? c : c & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) {
    const unsigned char t = static_cast<unsigned char>(p[i]);
    if ((t & 0xC0) != 0x80) {
      *cp = 0xFFFD;
      return 1;
    }
    value = value << 6 | (t & 0x3F);
  }
  *cp = value;
  return n;
}

bool AppendOwnBytes(uint32_t cp, std::string& out) {
  if (cp < kPrivateBase || cp > kPrivateLast) return false;
  const uint32_t bytes = cp - kPrivateBase;
  if (bytes > 0xFF) out += char(bytes >> 8);
  out += char(bytes & 0xFF);
  return true;
}

void AppendParserPoint(uint32_t cp, bool attribute, std::string& out) {
  if (AppendOwnBytes(cp, out)) return;
  if (cp < 0x20 || cp == 0x7F) {
    if (cp == '\t') out += '\t';
    if (cp == '\n') out += attribute ? "&#10;" : "\n";
    return;
  }
  switch (cp) {
    case '&':
      out += "&amp;";
      return;
    case '<':
      out += "&lt;";
      return;
    case '>':
      out += "&gt;";
      return;
    case '"':
      out += attribute ? "&quot;" : "\"";
      return;
    case ':':
      out += attribute ? "&#58;" : ":";
      return;
    case '@':
      out += attribute ? "&#64;" : "@";
      return;
    default:
      break;
  }
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp == 0xA0) {
    out += "&nbsp;";  // as the blanks of an escaped line are written
  } else {
    out += "&#" + std::to_string(cp) + ";";
  }
}
