#include "mail/mime/header_decoder.h"

#include <cstring>
#include <string>

#include "mail/mime/base64.h"
#include "mail/mime/charset_jis.h"
#include "mail/mime/quoted_printable.h"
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

}  // namespace

int FindEncodedWord(const char* text, int length, int start) {
  if (!text || start < 0) return -1;
  for (int i = start; i + kPrefixLength <= length; ++i) {
    if (text[i] != '=' || text[i + 1] != '?') continue;
    if (sjis::CompareNoCase(text + i, kPrefixLength, kPrefix, kPrefixLength) == 0) return i;
  }
  return -1;
}

void DecodeMimeHeader(const CString& value, CString& result) {
  const char* v = value.c_str();
  const int length = value.GetLength();
  std::string out;
  JisState state;
  int pos = 0;
  bool afterWord = false;  // the text before pos ended with a decoded word
  while (pos < length) {
    int word = FindEncodedWord(v, length, pos);
    if (word < 0) {
      out.append(v + pos, size_t(length - pos));
      break;
    }
    if (!(afterWord && state.InText() && IsBlanks(v + pos, v + word))) {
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
