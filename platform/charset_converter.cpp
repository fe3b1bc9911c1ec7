#include "platform/charset_converter.h"

#include <strings.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cp932.h"

namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;
// Beyond what the input needs: a character's bytes never outgrow its UTF-8.
constexpr size_t kRoom = 16;

bool IsUtf8Name(const char* charset) {
  return strcasecmp(charset, "utf-8") == 0 || strcasecmp(charset, "utf8") == 0;
}

// One UTF-8 sequence at in[i] (not ASCII); kInvalid and one byte consumed when
// it is malformed, overlong, a surrogate or cut off by the end.
char32_t NextSequence(const unsigned char* in, size_t length, size_t& i) {
  const unsigned char c = in[i];
  const int extra = c >= 0xF0 && c < 0xF5   ? 3
                    : c >= 0xE0 && c < 0xF0 ? 2
                    : c >= 0xC2 && c < 0xE0 ? 1
                                            : 0;
  if (extra == 0 || length - i <= size_t(extra)) {
    ++i;
    return kInvalid;
  }
  char32_t cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    if ((in[i + k] & 0xC0) != 0x80) {
      ++i;
      return kInvalid;
    }
    cp = (cp << 6) | (in[i + k] & 0x3F);
  }
  static const char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kInvalid;
  }
  i += size_t(extra) + 1;
  return cp;
}

void AppendCodePoint(std::string& out, char32_t cp, Unmappable how) {
  if (cp == kInvalid || !cp932::AppendCodePoint(out, cp)) AppendUnmappable(out, cp, how);
}

}  // namespace

void AppendUnmappable(std::string& out, char32_t cp, Unmappable how) {
  if (how == Unmappable::kGeta || cp == kInvalid) {
    out += kGetaMark;
    return;
  }
  char hex[16];
  snprintf(hex, sizeof(hex), "%X;", unsigned(cp));
  out += how == Unmappable::kCharRef ? "&#x" : kCharRefMark;
  out += hex;
}

size_t ParseMarkedCharRef(const char* text, char32_t& cp) {
  const size_t markLength = sizeof(kCharRefMark) - 1;
  if (strncmp(text, kCharRefMark, markLength) != 0) return 0;
  const char* hex = text + markLength;
  const size_t digits = strspn(hex, "0123456789ABCDEF");
  if (digits == 0 || digits > 6 || hex[digits] != ';') return 0;
  const unsigned long value = strtoul(hex, nullptr, 16);
  if (value > 0x10FFFF) return 0;
  cp = char32_t(value);
  return markLength + digits + 1;
}

CCharsetConverter::~CCharsetConverter() {
  if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd);
}

// UTF-8 is decoded here, without iconv, so that its ASCII runs cost a copy.
bool CCharsetConverter::Open(const char* charset) {
  if (!charset || !*charset) return false;
  if (IsUtf8Name(charset)) {
    m_utf8 = true;
    return true;
  }
  m_cd = iconv_open("UTF-32LE", charset);
  return m_cd != reinterpret_cast<iconv_t>(-1);
}

void CCharsetConverter::Convert(const char* in, size_t length, std::string& out, Unmappable how) {
  if (m_utf8) {
    ConvertUtf8(in, length, out, how);
  } else if (m_cd != reinterpret_cast<iconv_t>(-1)) {
    ConvertIconv(in, length, out, how);
  }
}

// Writes straight into out, sized for the input, since the code page 932 form
// of UTF-8 is never longer; only stand-ins for unmappable characters may be,
// so before each one the room is checked for it and for all the input left.
void CCharsetConverter::ConvertUtf8(const char* in, size_t length, std::string& out,
                                    Unmappable how) {
  const auto* p = reinterpret_cast<const unsigned char*>(in);
  const uint16_t* table = cp932::EncodeTable();
  size_t at = out.size();
  out.resize(at + length + kRoom);
  char* o = &out[0];
  std::string standIn;
  for (size_t i = 0; i < length;) {
    if (p[i] < 0x80) {
      o[at++] = char(p[i++]);
      continue;
    }
    const char32_t cp = NextSequence(p, length, i);
    const uint16_t bytes = cp > 0 && cp <= 0xFFFF ? table[cp] : 0;
    if (bytes >= 0x100) {
      o[at++] = char(bytes >> 8);
      o[at++] = char(bytes & 0xFF);
    } else if (bytes != 0) {
      o[at++] = char(bytes);
    } else {
      standIn.clear();
      AppendUnmappable(standIn, cp, how);
      if (out.size() - at < standIn.size() + (length - i) + kRoom) {
        out.resize(out.size() + (length - i) + standIn.size() + kRoom);
        o = &out[0];
      }
      standIn.copy(o + at, standIn.size());
      at += standIn.size();
    }
  }
  out.resize(at);
}

void CCharsetConverter::ConvertIconv(const char* in, size_t length, std::string& out,
                                     Unmappable how) {
  char* ip = const_cast<char*>(in);
  size_t il = length;
  char32_t wide[256];
  while (il > 0) {
    char* op = reinterpret_cast<char*>(wide);
    size_t ol = sizeof(wide);
    const size_t rc = iconv(m_cd, &ip, &il, &op, &ol);
    const int error = rc == size_t(-1) ? errno : 0;
    const size_t n = (sizeof(wide) - ol) / sizeof(char32_t);
    for (size_t k = 0; k < n; ++k) AppendCodePoint(out, wide[k], how);
    if (error == EILSEQ || error == EINVAL) {
      // A malformed byte, or a character the line cut off: one stand-in, and on.
      AppendUnmappable(out, kInvalid, how);
      ++ip;
      --il;
      iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    } else if (error != 0 && error != E2BIG) {
      break;
    }
  }
}
