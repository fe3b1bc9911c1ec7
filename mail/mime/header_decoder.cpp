#include "mail/mime/header_decoder.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "mail/mime/base64.h"
#include "mail/mime/charset_jis.h"
#include "mail/mime/quoted_printable.h"
#include "platform/charset_converter.h"
#include "platform/sjis.h"

namespace {

const char kPrefix[] = "=?ISO-2022-JP?";
const int kPrefixLength = 14;
const int kTextOffset = 16;  // the prefix, the encoding letter and its '?'

// Where the JIS state stands after the text decoded so far: a blank between two
// encoded words must not land inside a double-byte character.
struct JisState {
  bool twoByte = false;
  bool kana = false;
  bool pending = false;

  bool InText() const { return twoByte || kana || pending; }

  void Track(const char* p, const char* end) {
    while (p < end) {
      unsigned char b = static_cast<unsigned char>(*p);
      if (twoByte && pending) {
        pending = false;
      } else if (b == 0x1B) {
        int n = ParseEscapeSequence(p, end, twoByte, kana);
        if (n) {
          p += n;
          continue;
        }
        twoByte = kana = false;
      } else if (twoByte) {
        pending = true;
      } else if (kana && b == 0x0F) {
        kana = false;
      } else if (!kana && b == 0x0E) {
        kana = true;
      }
      ++p;
    }
  }
};

bool IsBlanks(const char* p, const char* end) {
  for (; p < end; ++p) {
    if (*p != ' ' && *p != '\t') return false;
  }
  return true;
}

// Blanks that hold a TAB: in a value with its folds in place, a fold.
bool IsFold(const char* p, const char* end) {
  return IsBlanks(p, end) && std::find(p, end, '\t') != end;
}

// The "?=" that ends an encoded word, or end.
const char* FindClose(const char* p, const char* end) {
  for (; end - p >= 2; ++p) {
    if (p[0] == '?' && p[1] == '=') return p;
  }
  return end;
}

void DecodeQ(const char* p, const char* end, std::string& out) {
  std::string text(p, end);
  for (char& c : text) {
    if (c == '_') c = ' ';
  }
  size_t at = out.size();
  out.resize(at + text.size());
  size_t n = QuotedPrintableDecode(text.data(), text.size(), reinterpret_cast<BYTE*>(&out[at]));
  out.resize(at + n);
}

// An encoded word in a charset other than ISO-2022-JP that iconv knows:
// "=?charset?B|Q?text?=" whole, with its text decoded.
struct ForeignWord {
  int start = -1;
  int end = 0;
  std::string charset;
  char letter = 0;
  const char* text = nullptr;
  const char* close = nullptr;
};

// The charset of a word starting at p (after "=?"), or "": the text up to the
// next '?', whose length goes to length.
std::string WordCharset(const char* p, const char* end, int& length) {
  const char* q = p;
  while (q < end && *q != '?' && *q != ' ' && *q != '\t') ++q;
  length = int(q - p);
  if (q == end || *q != '?' || q == p) return std::string();
  std::string name(p, q);
  const size_t language = name.find('*');  // RFC 2231 language suffix
  if (language != std::string::npos) name.erase(language);
  return name;
}

bool FindForeignWord(const char* v, int from, int to, ForeignWord& word) {
  for (int i = from; i + 1 < to; ++i) {
    if (v[i] != '=' || v[i + 1] != '?') continue;
    int length = 0;
    std::string charset = WordCharset(v + i + 2, v + to, length);
    const int letterAt = i + 2 + length;
    if (charset.empty() || letterAt + 2 >= to || v[letterAt] != '?' || v[letterAt + 2] != '?') {
      continue;
    }
    const char letter = sjis::ToUpperAscii(v[letterAt + 1]);
    if (letter != 'B' && letter != 'Q') continue;
    const char* text = v + letterAt + 3;
    const char* close = FindClose(text, v + to);
    if (close == v + to) continue;  // a word without its end stays as it stands
    word = ForeignWord{i, int(close - v) + 2, std::move(charset), letter, text, close};
    return true;
  }
  return false;
}

// ESC in a converted word would be read as ISO-2022-JP afterwards; DEL, in a
// text decoded with marks, could start a mark that is the sender's.
const char kEscape[] = "\x1B";
const char kDel[] = "\x7F";
const char kEscapeAndDel[] = "\x1B\x7F";

// Each byte of text from at on that is one of bytes becomes a blank.
void BlankBytes(std::string& text, size_t at, const char* bytes) {
  for (size_t i = at; i < text.size(); ++i) {
    if (text[i] != '\0' && strchr(bytes, text[i])) text[i] = ' ';
  }
}

// plain (the geta form of a word) with each geta mark that stands where
// marked, the same bytes converted with marks, has a mark taken from there,
// appended to out; the two agree everywhere else.
void AppendWithMarks(const std::string& plain, const std::string& marked, std::string& out) {
  const size_t getaLength = sizeof(kGetaMark) - 1;
  size_t j = 0;
  for (size_t i = 0; i < plain.size();) {
    const size_t n = sjis::CharLength(plain.data(), i, plain.size());
    char32_t cp = 0;
    const size_t mark = n == getaLength && plain.compare(i, n, kGetaMark) == 0 && j < marked.size()
                            ? ParseMarkedCharRef(marked.c_str() + j, cp)
                            : 0;
    const size_t at = out.size();
    if (mark > 0) {
      out.append(marked, j, mark);
      j += mark;
    } else {
      out.append(plain, i, n);
      BlankBytes(out, at, kEscapeAndDel);
      j += n;
    }
    i += n;
  }
}

// The word's raw bytes: its text decoded from B or Q.
std::string WordBytes(const ForeignWord& word) {
  std::string bytes;
  if (word.letter == 'B') {
    CString piece;
    Base64Decode(word.text, int(word.close - word.text), piece);
    bytes = piece.str();
  } else {
    DecodeQ(word.text, word.close, bytes);
  }
  return bytes;
}

// The word's text in Shift_JIS; false when iconv does not know its charset.
// Header values reach pages, files and mail alike, so what code page 932
// cannot hold becomes the geta mark, or a marked reference for a page.
bool DecodeForeignWord(const ForeignWord& word, std::string& out, bool marked) {
  CCharsetConverter converter;
  if (!converter.Open(word.charset.c_str())) return false;
  const std::string bytes = WordBytes(word);
  std::string converted;
  converter.Convert(bytes.data(), bytes.size(), converted, Unmappable::kGeta);
  if (!marked) {
    BlankBytes(converted, 0, kEscape);
    out += converted;
    return true;
  }
  CCharsetConverter marking;
  marking.Open(word.charset.c_str());
  std::string withMarks;
  marking.Convert(bytes.data(), bytes.size(), withMarks, Unmappable::kMarkedCharRef);
  AppendWithMarks(converted, withMarks, out);
  return true;
}

}  // namespace

int FindEncodedWord(const char* text, int length, int start) {
  if (!text || start < 0) return -1;
  for (int i = start; i + kPrefixLength <= length; ++i) {
    if (text[i] != '=' || text[i + 1] != '?') continue;
    if (sjis::CompareNoCase(text + i, kPrefixLength, kPrefix, kPrefixLength) == 0) return i;
  }
  return -1;
}

void DecodeMimeHeader(const CString& value, CString& result, Unmappable how) {
  const bool marked = how == Unmappable::kMarkedCharRef;
  std::string blanked;
  if (marked) {
    blanked = value.str();
    BlankBytes(blanked, 0, kDel);
  }
  const char* v = marked ? blanked.c_str() : value.c_str();
  const int length = value.GetLength();
  std::string out;
  JisState state;
  int pos = 0;
  bool afterWord = false;     // the text before pos ended with a decoded word
  bool afterForeign = false;  // the text before pos ended with a foreign word
  while (pos < length) {
    int word = FindEncodedWord(v, length, pos);
    ForeignWord foreign;
    if (FindForeignWord(v, pos, word < 0 ? length : word, foreign)) {
      // Blanks between two encoded words are not part of the text.
      const bool skipBlanks = (afterWord || afterForeign) && IsBlanks(v + pos, v + foreign.start);
      std::string decoded;
      if (DecodeForeignWord(foreign, decoded, marked)) {
        if (!skipBlanks) out.append(v + pos, size_t(foreign.start - pos));
        out += decoded;
        afterWord = false;
        afterForeign = true;
      } else {
        out.append(v + pos, size_t(foreign.end - pos));
        afterWord = afterForeign = false;
      }
      state = JisState();
      pos = foreign.end;
      continue;
    }
    if (afterForeign && word >= 0 && IsBlanks(v + pos, v + word)) pos = word;
    afterForeign = false;
    if (word < 0) {
      out.append(v + pos, size_t(length - pos));
      break;
    }
    // The blank of a fold between two encoded words is not text; one written
    // between them on a line is, unless it would split a character.
    if (!(afterWord &&
          ((state.InText() && IsBlanks(v + pos, v + word)) || IsFold(v + pos, v + word)))) {
      out.append(v + pos, size_t(word - pos));
      state.Track(v + pos, v + word);
    }
    if (length - word < kTextOffset) {
      out.append(v + word, size_t(length - word));
      break;
    }
    const char* text = v + word + kTextOffset;
    const char* close = FindClose(text, v + length);
    const int wordEnd = close == v + length ? length : int(close - v) + 2;
    const size_t at = out.size();
    const char letter = sjis::ToUpperAscii(v[word + kPrefixLength]);
    if (letter == 'B') {
      CString piece;
      Base64Decode(text, int(close - text), piece);
      out += piece.str();
    } else if (letter == 'Q') {
      DecodeQ(text, close, out);
    } else {
      out.append(v + word, size_t(wordEnd - word));
    }
    if (marked) BlankBytes(out, at, kDel);
    state.Track(out.data() + at, out.data() + out.size());
    afterWord = letter == 'B' || letter == 'Q';
    pos = wordEnd;
  }
  JisToSjis(out);
  // Nothing decoded may break the line the header is written on.
  for (char& c : out) {
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  }
  result = CString(std::move(out));
}
