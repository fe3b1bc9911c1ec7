#include "mail/mime/auto_link_filter.h"

#include <cstring>

#include "mail/mime/html_escape_filters.h"
#include "mail/mime/own_command_link.h"
#include "mail/mime/script_string.h"
#include "platform/sjis.h"

namespace {

struct Closer {
  const char* text;  // null: the link has no closer
  bool quote;
};

bool IsLead(char c) {
  return sjis::IsLeadByte(static_cast<unsigned char>(c));
}

bool IsAlnum(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsUrlByte(unsigned char c) {
  return IsAlnum(c) || (c != 0 && strchr("/?;:@&=$-_.+!*'(),%~", c) != nullptr);
}

bool StartsWith(const char* p, const char* end, const char* word) {
  const size_t n = strlen(word);
  return size_t(end - p) >= n && memcmp(p, word, n) == 0;
}

bool EqualsNoCase(const char* p, size_t n, const char* word) {
  return strlen(word) == n && sjis::CompareNoCase(p, n, word, n) == 0;
}

bool EndsWith(const std::string& s, const char* word) {
  const size_t n = strlen(word);
  return s.size() >= n && s.compare(s.size() - n, n, word) == 0;
}

// The entity that ends a URL or an address at p ('&' already seen); 0 if none.
size_t StoppingEntity(const char* p, const char* end) {
  for (const char* entity : {"nbsp;", "quot;", "lt;", "gt;"}) {
    if (StartsWith(p + 1, end, entity)) return strlen(entity) + 1;
  }
  return 0;
}

// before: the character just before the link's start, or '\0' when there is
// none or it is double-byte.
Closer ChooseCloser(char before, const std::string& out) {
  switch (before) {
    case '"':
      return {"\"", true};
    case '\'':
      return {"'", true};
    case '(':
      return {")", false};
    case '<':
      return {">", false};
    case '[':
      return {"]", false};
    case '`':
      return {"`", false};
    case '{':
      return {"}", false};
    case ';':
      if (EndsWith(out, "&quot;")) return {"&quot;", true};
      if (EndsWith(out, "&lt;")) return {"&gt;", false};
      return {nullptr, false};
    default:
      return {nullptr, false};
  }
}

struct ScanResult {
  const char* stop;
  bool atQuote;      // stopped at a quote closer
  bool afterDouble;  // the last byte taken ends a double-byte character
};

ScanResult ScanBody(const char* p, const char* end, bool mail, const Closer& closer) {
  bool seenEqual = false;
  bool afterDouble = false;
  while (p < end) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (mail) {
      // Japanese text after "subject=" belongs to a mailto link.
      if (seenEqual && IsLead(*p)) {
        afterDouble = end - p >= 2;
        p += afterDouble ? 2 : 1;
        continue;
      }
      if (c == '=') seenEqual = true;
    }
    if (IsLead(*p)) break;
    if (closer.text && StartsWith(p, end, closer.text)) return {p, closer.quote, afterDouble};
    if (!IsUrlByte(c)) break;
    afterDouble = false;
    if (c == '&') {
      if (StartsWith(p + 1, end, "amp;")) {
        p += 5;
        continue;
      }
      if (StoppingEntity(p, end)) break;
    }
    ++p;
  }
  return {p, false, afterDouble};
}

// Punctuation after a link ends the sentence or closes what stands around
// the link, as in "(see http://example.jp/page)." or "a@example.jp,": it is
// left out. A ')' stays when the link holds the '(' it closes, and a ';' that
// ends "&amp;" is part of the '&'.
const char* TrimTrailingPunctuation(const char* start, const char* stop) {
  while (stop > start) {
    const char c = stop[-1];
    if (c == ')') {
      int open = 0;
      for (const char* p = start; p < stop; ++p) open += (*p == '(') - (*p == ')');
      if (open >= 0) break;
    } else if (c == ';') {
      if (stop - start >= 5 && memcmp(stop - 5, "&amp;", 5) == 0) break;
    } else if (!strchr(",.:!?'", c)) {
      break;
    }
    --stop;
  }
  return stop;
}

// The next '<' or '>' of the line at or after a position; positions only grow
// within a line, so the line is searched once however many links it holds.
class CAngleCursor {
 public:
  CAngleCursor(const char* line, const char* end) : m_next(line), m_end(end) {}
  // A link that stops at a quote and is followed by '>' before any '<' is an
  // attribute value of a tag already there.
  bool InsideTag(const char* stop) {
    if (m_next < stop) {
      m_next = stop;
      while (m_next < m_end && *m_next != '<' && *m_next != '>') ++m_next;
    }
    return m_next < m_end && *m_next == '>';
  }

 private:
  const char* m_next;
  const char* m_end;
};

bool IsBareScheme(const char* p, size_t n) {
  for (const char* bare : {"http://", "https://", "ftp://", "mailto:"}) {
    if (EqualsNoCase(p, n, bare)) return true;
  }
  return false;
}

// The link text is HTML text: "&amp;" stands for '&' in the address itself.
std::string AddressOf(const char* p, size_t n) {
  if (n >= 7 && sjis::CompareNoCase(p, 7, "mailto:", 7) == 0) p += 7, n -= 7;
  std::string address;
  for (size_t i = 0; i < n; ++i) {
    address += p[i];
    if (p[i] == '&' && n - i >= 5 && memcmp(p + i + 1, "amp;", 4) == 0) i += 4;
  }
  return address;
}

void AppendWebLink(const char* p, size_t n, std::string& out) {
  // A web link holds only URL bytes: no blank or '#' that would need escaping,
  // and its '%' escapes and '?' must stay as the writer meant them.
  const std::string url(p, n);
  out += "<A href=\"";
  out += url;
  out += "\" target=\"_blank\">";
  out += url;
  out += "</A>";
}

void AppendMailLink(const char* p, size_t n, std::string& out) {
  const std::string address = AddressOf(p, n);
  std::string script;
  AppendScriptString(address.data(), address.size(), script);
  out += "<A href=\"JavaScript:WinOpenWriteMail('";
  CHtmlEscapeFilter::Escape(script.c_str(), out);
  out += "')\">";
  out.append(p, n);
  out += "</A>";
}

}  // namespace

const char* FindSchemeStart(const char* colon, size_t before, bool mail) {
  struct Scheme {
    const char* name;
    size_t length;
    bool mail;
  };
  static const Scheme kSchemes[] = {
      {"http", 4, false}, {"https", 5, false}, {"ftp", 3, false}, {"mailto", 6, true}};
  for (const Scheme& s : kSchemes) {
    if (before < s.length || (s.mail && !mail)) continue;
    const char* start = colon - s.length;
    if (sjis::CompareNoCase(start, s.length, s.name, s.length) != 0) continue;
    // A scheme never begins on the trail byte of a double-byte character.
    const char* piece = colon - before;
    if (!sjis::IsCharBoundary(piece, before, size_t(start - piece))) continue;
    return start;
  }
  return nullptr;
}

// Walking back from the '@' stops at the first byte that is part of a
// double-byte character, not printable or a delimiter, or at an entity; read
// forward, the local part begins after the last such stop.
const char* FindMailStart(const char* piece, const char* at) {
  const size_t length = size_t(at - piece);
  const char* start = piece;
  for (size_t i = 0; i < length;) {
    const size_t width = sjis::CharLength(piece, i, length);
    const unsigned char c = static_cast<unsigned char>(piece[i]);
    if (width == 2 || c <= 0x20 || c >= 0x7F || strchr("()<>@,;:\\\"[]", c)) {
      start = piece + i + width;
    } else if (c == '&') {
      const size_t entity = StoppingEntity(piece + i, at);
      if (entity) {
        start = piece + i + entity;
        i += entity;
        continue;
      }
    }
    i += width;
  }
  return start < at ? start : nullptr;
}

COutputFilter* CAutoLinkFilter::WriteText(const char* text) {
  if (!text) text = "";
  const size_t length = strlen(text);
  if (!memchr(text, ':', length) && !memchr(text, '@', length)) {
    return COutputFilter::WriteText(text);
  }
  const char* end = text + length;
  m_out.clear();
  CAngleCursor angles(text, end);
  size_t pos = 0;  // copied up to here
  size_t scan = 0;
  bool posAfterDouble = false;  // the byte before pos ends a double-byte character
  for (;;) {
    size_t mark = scan;
    while (mark < length && text[mark] != ':' && text[mark] != '@') {
      mark += sjis::CharLength(text, mark, length);
    }
    if (mark >= length) break;
    const char* start = text[mark] == ':' ? FindSchemeStart(text + mark, mark - pos, true)
                                          : FindMailStart(text + pos, text + mark);
    if (!start) {
      m_out.append(text + pos, mark + 1 - pos);
      pos = scan = mark + 1;
      posAfterDouble = false;
      continue;
    }
    const bool mail = text[mark] == '@' || text + mark - start == 6;  // "mailto"

    const size_t at = size_t(start - text);
    char before = '\0';
    if (at > pos) {
      if (sjis::IsCharBoundary(text + pos, at - pos, at - 1 - pos)) before = text[at - 1];
    } else if (at > 0 && !posAfterDouble) {
      before = text[at - 1];
    }
    m_out.append(text + pos, at - pos);
    const Closer closer = ChooseCloser(before, m_out);
    ScanResult body = ScanBody(text + mark + 1, end, mail, closer);
    const char* trimmed = TrimTrailingPunctuation(start, body.stop);
    if (trimmed != body.stop) {
      body.stop = trimmed < text + mark + 1 ? text + mark + 1 : trimmed;
      body.afterDouble = false;
    }
    const size_t n = size_t(body.stop - start);
    if (body.stop == text + mark + 1 || IsBareScheme(start, n) ||
        (body.atQuote && angles.InsideTag(body.stop))) {
      m_out.append(start, n);
    } else if (mail) {
      AppendMailLink(start, n, m_out);
    } else if (CallsOwnCommand(std::string(start, n))) {
      m_out.append(start, n);  // shown, never followed
    } else {
      AppendWebLink(start, n, m_out);
    }
    pos = scan = size_t(body.stop - text);
    posAfterDouble = body.afterDouble;
  }
  m_out.append(text + pos, length - pos);
  return COutputFilter::WriteText(m_out.c_str());
}
