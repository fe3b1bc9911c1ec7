#include "mail/mime/header_encoding.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "mail/mime/base64.h"
#include "mail/mime/kana_widening.h"
#include "mail/mime/sjis_to_jis.h"
#include "platform/sjis.h"

namespace {

const size_t kFoldColumns = 72;
const size_t kLineLimit = 998;
const size_t kWordLimit = 75;      // RFC 2047 2: the longest encoded word
const int kWholeWordLength = 900;  // leaves room on a line for a field name
const char kWordPrefix[] = "=?ISO-2022-JP?B?";
const char kWordSuffix[] = "?=";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool IsJapanese(char c) {
  return static_cast<unsigned char>(c) >= 0x80;
}

size_t CharLength(const char* s, size_t i, size_t n) {
  return sjis::CharLength(s, i, n);
}

void AppendEncodedWord(const char* text, size_t length, std::string& out) {
  CString jis(text, int(length));
  SjisToJis(jis);
  CString base64;
  Base64Encode(jis.c_str(), jis.GetLength(), base64);
  out += kWordPrefix;
  out += base64.str();
  out += kWordSuffix;
}

size_t EncodedLength(const char* text, size_t length) {
  std::string word;
  AppendEncodedWord(text, length, word);
  return word.size();
}

// The longest prefix of whole characters (one at least) whose width stays
// within the limit. Widths grow with the prefix and are never below its
// bytes, which bounds the search.
template <typename WidthOf>
size_t LongestPrefix(const char* s, size_t n, size_t limit, WidthOf widthOf) {
  std::vector<size_t> ends;
  size_t i = 0;
  do {
    i += CharLength(s, i, n);
    ends.push_back(i);
  } while (i < n && i < limit);
  size_t low = 0, high = ends.size();  // ends[low] fits or is the first
  while (high - low > 1) {
    size_t middle = (low + high) / 2;
    if (widthOf(ends[middle]) <= limit) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return ends[low];
}

// A stretch of the value: the blanks before it and its text, a word (blanks
// inside a quoted string do not end it) or, in the encoded form, a run of
// words holding Japanese text with the blanks between them.
struct Segment {
  std::string blanks;
  std::string text;
  bool encoded = false;
};

// The end of the word that begins at i.
size_t WordEnd(const char* s, size_t i, size_t n) {
  bool quoted = false, escaped = false;
  for (; i < n; i += CharLength(s, i, n)) {
    if (!quoted && IsBlank(s[i])) break;
    if (escaped) {
      escaped = false;
    } else if (s[i] == '"') {
      quoted = !quoted;
    } else if (quoted && s[i] == '\\') {
      escaped = true;
    }
  }
  return i;
}

bool HasJapanese(const char* s, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (IsJapanese(s[i])) return true;
  }
  return false;
}

// Readers take an encoded word only where white space parts it from other
// text (RFC 2047 5), so a word holding Japanese is encoded whole, and the
// words of a run together with their blanks (readers drop the blanks between
// adjacent encoded words, never those inside one).
std::vector<Segment> Segments(const char* s, size_t n, bool encoded) {
  std::vector<Segment> segments;
  for (size_t i = 0; i < n;) {
    Segment segment;
    while (i < n && IsBlank(s[i])) segment.blanks += s[i++];
    size_t end = WordEnd(s, i, n);
    segment.encoded = encoded && HasJapanese(s + i, end - i);
    while (segment.encoded && end < n) {
      size_t next = end;
      while (next < n && IsBlank(s[next])) ++next;
      size_t wordEnd = WordEnd(s, next, n);
      if (next == n || !HasJapanese(s + next, wordEnd - next)) break;
      end = wordEnd;
    }
    segment.text.assign(s + i, end - i);
    i = end;
    // Blanks at the very end stay with the last segment.
    if (segment.text.empty() && !segments.empty()) {
      segments.back().text += segment.blanks;
    } else {
      segments.push_back(std::move(segment));
    }
  }
  return segments;
}

// Writes the field line by line. A fold is "\r\n" put before blanks the value
// already has, so unfolding gives the value back; between the encoded words
// of one run it comes with a blank, which readers drop there.
class CFieldWriter {
 public:
  explicit CFieldWriter(const char* name) : m_text(std::string(name) + ": ") {
    m_column = m_text.size();
    m_start = m_column;
  }

  void Add(const Segment& segment) {
    if (segment.encoded) {
      AddEncoded(segment.blanks, segment.text);
    } else {
      AddPlain(segment.blanks + segment.text, !segment.blanks.empty());
    }
  }
  std::string Finish() { return m_text + "\r\n"; }

 private:
  bool MayFold(bool blankFirst) const { return blankFirst && m_column > m_start; }
  void Fold() {
    m_text += "\r\n";
    m_column = 0;
    m_start = 0;
  }
  void Put(const std::string& text) {
    m_text += text;
    m_column += text.size();
  }

  // A word too long for any line is cut at the line's 998 octets.
  void AddPlain(std::string text, bool blankFirst) {
    if (m_column + text.size() > kFoldColumns && MayFold(blankFirst)) Fold();
    while (m_column + text.size() > kLineLimit) {
      const size_t room = kLineLimit - m_column;
      size_t cut = 0;
      while (cut < room) {
        size_t next = cut + CharLength(text.c_str(), cut, text.size());
        if (next > room) break;
        cut = next;
      }
      if (cut == 0) cut = CharLength(text.c_str(), 0, text.size());
      Put(text.substr(0, cut));
      m_text += "\r\n ";
      m_column = 1;
      m_start = 1;
      text.erase(0, cut);
    }
    Put(text);
  }

  void AddEncoded(std::string blanks, const std::string& text) {
    const char* s = text.c_str();
    for (size_t at = 0; at < text.size();) {
      const size_t rest = text.size() - at;
      auto width = [&](size_t k) { return EncodedLength(s + at, k); };
      const size_t used = m_column + blanks.size();
      const size_t room = used < kFoldColumns ? kFoldColumns - used : 0;
      size_t take = LongestPrefix(s + at, rest, std::min(room, kWordLimit), width);
      if (width(take) > room && MayFold(!blanks.empty())) {
        Fold();
        continue;
      }
      if (width(take) > kWordLimit) take = LongestPrefix(s + at, rest, kWordLimit, width);
      std::string word = blanks;
      AppendEncodedWord(s + at, take, word);
      Put(word);
      at += take;
      blanks = " ";
    }
  }

  std::string m_text;
  size_t m_column = 0;
  size_t m_start = 0;  // the column where the line's value begins
};

void FoldHeader(CString& result, const char* name, const CString& value, bool encoded) {
  CFieldWriter writer(name);
  for (const Segment& segment : Segments(value.c_str(), size_t(value.GetLength()), encoded)) {
    writer.Add(segment);
  }
  result = CString(writer.Finish());
}

}  // namespace

void BlankControlBytes(CString& text) {
  for (char& c : text.str()) {
    unsigned char b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\t') || b == 0x7F) c = ' ';
  }
}

void EncodeHeaderWords(CString& text) {
  std::string out;
  for (const Segment& segment : Segments(text.c_str(), size_t(text.GetLength()), true)) {
    out += segment.blanks;
    if (segment.encoded) {
      AppendEncodedWord(segment.text.data(), segment.text.size(), out);
    } else {
      out += segment.text;
    }
  }
  text = CString(std::move(out));
}

void EncodeWholeText(CString& text) {
  BlankControlBytes(text);
  ToFullWidthKana(text);
  const char* s = text.c_str();
  const size_t n = size_t(text.GetLength());
  std::string out;
  for (size_t start = 0; start < n;) {
    auto wordLength = [=](size_t k) { return EncodedLength(s + start, k); };
    size_t length = LongestPrefix(s + start, n - start, kWholeWordLength, wordLength);
    if (!out.empty()) out += ' ';
    AppendEncodedWord(s + start, length, out);
    start += length;
  }
  text = CString(std::move(out));
}

void FoldEncodedHeader(CString& result, const char* name, const CString& value) {
  FoldHeader(result, name, value, true);
}

void FoldPlainHeader(CString& result, const char* name, const CString& value) {
  FoldHeader(result, name, value, false);
}
