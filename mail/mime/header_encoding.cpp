#include "mail/mime/header_encoding.h"

#include <cstring>
#include <string>
#include <vector>

#include "mail/mime/base64.h"
#include "mail/mime/kana_widening.h"
#include "mail/mime/sjis_to_jis.h"
#include "platform/sjis.h"

namespace {

const int kFoldColumns = 72;
const int kContinuationRoom = kFoldColumns - 1;  // after the TAB
const int kLineLimit = 998;
const int kWholeWordLength = 900;  // leaves room on a line for a field name
const char kWordPrefix[] = "=?ISO-2022-JP?B?";
const char kWordSuffix[] = "?=";
const char kFold[] = "\r\n\t";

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

// The end of the Japanese run that begins at i: it goes on over Japanese
// characters and over blanks that lead to another one or to the end.
size_t RunEnd(const char* s, size_t i, size_t n) {
  size_t end = i;
  while (i < n) {
    if (IsJapanese(s[i])) {
      i += CharLength(s, i, n);
      end = i;
      continue;
    }
    size_t next = i;
    while (next < n && IsBlank(s[next])) ++next;
    if (next == i) break;
    if (next == n) return n;
    if (!IsJapanese(s[next])) break;
    i = next;
  }
  return end;
}

std::string EncodeWords(const char* s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n;) {
    if (!IsJapanese(s[i])) {
      out += s[i++];
      continue;
    }
    size_t end = RunEnd(s, i, n);
    AppendEncodedWord(s + i, end - i, out);
    i = end;
  }
  return out;
}

int Width(const char* s, size_t n, bool encoded) {
  return int(encoded ? EncodeWords(s, n).size() : n);
}

// Where a fold may go, in order, up to maxBytes: before
// the first non-blank after blanks that follow some text, outside a quoted
// string (a quoted name must not gain a TAB), and in the encoded form
// between two Japanese characters (their encoded words join again).
std::vector<size_t> FoldPoints(const char* s, size_t n, bool encoded, size_t maxBytes) {
  std::vector<size_t> points;
  bool seenText = false, afterBlank = false, afterJapanese = false;
  bool quoted = false, escaped = false;
  for (size_t i = 0; i < n && i <= maxBytes; i += CharLength(s, i, n)) {
    bool blank = IsBlank(s[i]), japanese = IsJapanese(s[i]);
    bool point =
        (!quoted && seenText && afterBlank && !blank) || (encoded && japanese && afterJapanese);
    if (point) points.push_back(i);
    if (escaped) {
      escaped = false;
    } else if (s[i] == '"') {
      quoted = !quoted;
    } else if (quoted && s[i] == '\\') {
      escaped = true;
    }
    seenText |= !blank;
    afterBlank = blank;
    afterJapanese = japanese;
  }
  return points;
}

// The longest prefix of whole characters (one at least) whose width stays
// within the limit. Widths grow with the prefix and are never below its
// bytes, which bounds the search.
template <typename WidthOf>
size_t LongestPrefix(const char* s, size_t n, int limit, WidthOf widthOf) {
  std::vector<size_t> ends;
  size_t i = 0;
  do {
    i += CharLength(s, i, n);
    ends.push_back(i);
  } while (i < n && int(i) < limit);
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

int PickPiece(const char* s, int columns, bool encoded) {
  const size_t n = std::strlen(s);
  // A piece is never narrower than its bytes, so the byte counts bound the search.
  if (int(n) <= columns && Width(s, n, encoded) <= columns) return int(n);
  const int limit = columns + kLineLimit - kFoldColumns;
  std::vector<size_t> points = FoldPoints(s, n, encoded, size_t(limit > 0 ? limit : 0));
  size_t best = 0;
  for (size_t point : points) {
    if (int(point) > columns || Width(s, point, encoded) > columns) break;
    best = point;
  }
  if (best > 0) return int(best);
  size_t word = points.empty() ? n : points.front();
  if (int(word) <= limit && Width(s, word, encoded) <= limit) return int(word);
  return int(LongestPrefix(s, n, limit, [=](size_t k) { return Width(s, k, encoded); }));
}

void FoldHeader(CString& result, const char* name, const CString& value, bool encoded) {
  result = name;
  result += ": ";
  int room = kFoldColumns - result.GetLength();
  const char* rest = value.c_str();
  for (bool first = true; *rest; first = false) {
    int length = PickPiece(rest, room, encoded);
    CString piece(rest, length);
    if (encoded) EncodeHeaderWords(piece);
    if (!first) result += kFold;
    result += piece;
    rest += length;
    room = kContinuationRoom;
  }
  result += "\r\n";
}

}  // namespace

void BlankControlBytes(CString& text) {
  for (char& c : text.str()) {
    unsigned char b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\t') || b == 0x7F) c = ' ';
  }
}

void EncodeHeaderWords(CString& text) {
  text = CString(EncodeWords(text.c_str(), size_t(text.GetLength())));
}

void EncodeWholeText(CString& text) {
  BlankControlBytes(text);
  ToFullWidthKana(text);
  const char* s = text.c_str();
  const size_t n = size_t(text.GetLength());
  std::string out;
  for (size_t start = 0; start < n;) {
    auto wordLength = [=](size_t k) {
      std::string word;
      AppendEncodedWord(s + start, k, word);
      return int(word.size());
    };
    size_t length = LongestPrefix(s + start, n - start, kWholeWordLength, wordLength);
    if (!out.empty()) out += ' ';
    AppendEncodedWord(s + start, length, out);
    start += length;
  }
  text = CString(std::move(out));
}

int PickEncodedPiece(const char* text, int columns) {
  return PickPiece(text, columns, true);
}

int PickPlainPiece(const char* text, int columns) {
  return PickPiece(text, columns, false);
}

void FoldEncodedHeader(CString& result, const char* name, const CString& value) {
  FoldHeader(result, name, value, true);
}

void FoldPlainHeader(CString& result, const char* name, const CString& value) {
  FoldHeader(result, name, value, false);
}
