#include "platform/cp932.h"

#include <iconv.h>

#include <array>
#include <cstring>
#include <mutex>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// The decoding table: single bytes and every lead/trail pair, built once.
struct Tables {
  std::array<char16_t, 256> single{};
  std::array<char16_t, 65536> pair{};    // index lead << 8 | trail
  std::array<uint16_t, 65536> encode{};  // UTF-16 unit -> bytes (0: none)
  std::array<bool, 65536> encodable{};
};

// Characters with no exact twin in the code page, and the code page character
// that stands for each in JIS X 0208.
const struct {
  char16_t unit;
  uint16_t bytes;
} kTypedAliases[] = {
    {0x301C, 0x8160},  // WAVE DASH; decodes as U+FF5E
    {0x2016, 0x8161},  // DOUBLE VERTICAL LINE; U+2225
    {0x2212, 0x817C},  // MINUS SIGN; U+FF0D
    {0x00A2, 0x8191},  // CENT SIGN; U+FFE0
    {0x00A3, 0x8192},  // POUND SIGN; U+FFE1
    {0x00AC, 0x81CA},  // NOT SIGN; U+FFE2
    {0x2014, 0x815C},  // EM DASH; U+2015
};

char16_t DecodeWith(iconv_t cd, const unsigned char* in, size_t n) {
  char16_t out[4];
  char* ip = reinterpret_cast<char*>(const_cast<unsigned char*>(in));
  char* op = reinterpret_cast<char*>(out);
  size_t il = n, ol = sizeof(out);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) return kReplacement;
  if (sizeof(out) - ol != sizeof(char16_t)) return kReplacement;
  return out[0];
}

void Claim(Tables& t, char16_t u, uint16_t bytes) {
  if (u == kReplacement || t.encodable[u]) return;  // first (lowest) code wins
  t.encodable[u] = true;
  t.encode[u] = bytes;
}

void BuildTables(Tables* t) {
  iconv_t cd = iconv_open("UTF-16LE", "CP932");
  for (int b = 0; b < 256; ++b) {
    unsigned char c = static_cast<unsigned char>(b);
    t->single[b] = (b < 0x80) ? char16_t(b) : DecodeWith(cd, &c, 1);
  }
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead > 0x9F && lead < 0xE0) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      unsigned char in[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
      t->pair[size_t(lead << 8 | trail)] = DecodeWith(cd, in, 2);
    }
  }
  iconv_close(cd);
  for (int b = 0; b < 256; ++b) {
    if (t->single[b] != kReplacement && !(b >= 0x81 && b <= 0x9F) && !(b >= 0xE0))
      Claim(*t, t->single[b], uint16_t(b));
  }
  // The NEC-selected copies of the IBM extensions (rows ED and EE) are only
  // decoded; their characters encode to the IBM rows (FA to FC).
  for (int code = 0x8140; code <= 0xFCFC; ++code) {
    char16_t u = t->pair[size_t(code)];
    bool necCopy = code >= 0xED40 && code <= 0xEEFC;
    if (u != 0 && !necCopy) Claim(*t, u, uint16_t(code));
  }
  // What Mac and phone keyboards type for these seven is the JIS X 0208
  // character the code page decodes to a fullwidth or other twin; Japanese
  // mail programs write the code page's character. Only these: no best fit
  // may ever yield '\' or '/'.
  for (const auto& alias : kTypedAliases) Claim(*t, alias.unit, alias.bytes);
}

// Static storage, not the heap: plain arrays need no destructor, so the
// tables stay valid for any late user while the program or a module that
// holds a copy of this code ends, and nothing is left behind when a module
// is unloaded.
const Tables& GetTables() {
  static Tables tables;
  static std::once_flag built;
  std::call_once(built, [] { BuildTables(&tables); });
  return tables;
}

bool IsLead(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Decodes one UTF-8 sequence at s[i]; returns 0xFFFD for a malformed one.
char32_t NextUtf8(const std::string& s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = (c >= 0xF0 && c < 0xF8) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : -1;
  if (extra < 0) return kReplacement;
  char32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return kReplacement;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

}  // namespace

namespace cp932 {

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

std::u16string ToUtf16(const std::string& bytes) {
  const Tables& t = GetTables();
  std::u16string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (IsLead(c) && i + 1 < bytes.size()) {
      char16_t u = t.pair[size_t(c << 8 | static_cast<unsigned char>(bytes[i + 1]))];
      out += u ? u : kReplacement;
      ++i;
    } else {
      out += t.single[c];
    }
  }
  return out;
}

const uint16_t* EncodeTable() {
  return GetTables().encode.data();
}

bool AppendCodePoint(std::string& out, char32_t cp) {
  if (cp == 0 || cp > 0xFFFF) return false;
  const Tables& t = GetTables();
  if (!t.encodable[cp]) return false;
  const uint16_t b = t.encode[cp];
  if (b >= 0x100) out += char(b >> 8);
  out += char(b & 0xFF);
  return true;
}

std::string FromUnit(char16_t unit) {
  if (unit == 0) return std::string();
  const Tables& t = GetTables();
  if (!t.encodable[unit]) return "?";
  uint16_t b = t.encode[unit];
  if (b < 0x100) return std::string(1, char(b));
  return std::string{char(b >> 8), char(b & 0xFF)};
}

std::string FromUtf16(const std::u16string& text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char16_t u : text) {
    if (u == 0) {
      out += '\0';
      continue;
    }
    out += FromUnit(u);  // surrogates are never encodable
  }
  return out;
}

bool IsAscii(const char* text) {
  for (; *text; ++text) {
    if (static_cast<unsigned char>(*text) >= 0x80) return false;
  }
  return true;
}

std::string ToUtf8(const std::string& bytes) {
  // Below 0x80 both codes agree byte for byte.
  if (IsAscii(bytes.c_str()) && std::strlen(bytes.c_str()) == bytes.size()) return bytes;
  std::u16string wide = ToUtf16(bytes);
  std::string out;
  out.reserve(wide.size() * 3);
  for (char16_t u : wide) AppendUtf8(out, u);
  return out;
}

std::string FromUtf8(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = NextUtf8(utf8, i);
    if (cp > 0xFFFF) {
      out += '?';
    } else {
      out += cp == 0 ? std::string(1, '\0') : FromUnit(char16_t(cp));
    }
  }
  return out;
}

}  // namespace cp932
