// The state machine behind JisToSjis and EucToSjis (one text per call).
#pragma once
#include <cstddef>
#include <string>

#include "mail/mime/charset_jis.h"
#include "mail/mime/jisx0212.h"

namespace jis {

const unsigned char kEsc = 0x1B;
const unsigned char kSo = 0x0E;
const unsigned char kSi = 0x0F;

// The escape sequence at p packed as length | two-byte << 8 | kana << 9; 0 when
// it is not a known one. (A value, not out-parameters, keeps the converter's
// state in registers.) The known sequences: ESC $ @, ESC $ B, ESC $ ( B,
// ESC & @ ESC $ B (JIS X 0208); ESC ( J, ESC ( B, ESC ( H (ASCII and JIS
// Roman); ESC ( I (JIS X 0201 kana). No two of them begin alike, so the order
// they are tried in does not matter.
inline int ScanEscape(const unsigned char* p, const unsigned char* end) {
  const int kTwoByte = 1 << 8, kKana = 1 << 9;
  const ptrdiff_t n = end - p;
  if (n < 3) return 0;
  switch (p[1]) {
    case '$':
      if (p[2] == '@' || p[2] == 'B') return 3 | kTwoByte;
      if (p[2] == '(' && n >= 4 && p[3] == 'B') return 4 | kTwoByte;
      return 0;
    case '&':
      if (n >= 6 && p[2] == '@' && p[3] == kEsc && p[4] == '$' && p[5] == 'B') return 6 | kTwoByte;
      return 0;
    case '(':
      if (p[2] == 'J' || p[2] == 'B' || p[2] == 'H') return 3;
      if (p[2] == 'I') return 3 | kKana;
      return 0;
    default:
      return 0;
  }
}

// Converts in[0..length) into out, which has room for length bytes (the output
// is never longer than the input), and answers the converted length; -1 when a
// character is left half at the end and the text must stay as it is.
// Local variables only, no lambdas or references: the byte stores would
// otherwise force the state back to memory on every character.
template <bool kEuc>
long Convert(const char* in, size_t length, char* out) {
  typedef unsigned char uchar;
  const uchar* p = reinterpret_cast<const uchar*>(in);
  const uchar* const end = p + length;
  uchar* const begin = reinterpret_cast<uchar*>(out);
  uchar* o = begin;
  uchar* cut = nullptr;  // where an invalid pair ended the text
  bool twoByte = false, kana = false;
  int pending = -1;  // first half of a JIS character
  int lead = -1;     // EUC lead byte
  while (p < end) {
    uchar b = *p;
    if (b == kEsc && (!twoByte || pending < 0)) {
      int e = ScanEscape(p, end);
      if (e) {
        twoByte = (e >> 8) & 1;
        kana = (e >> 9) & 1;
        p += e & 0xFF;
      } else {  // unknown: the ESC stays and what follows is ordinary text
        twoByte = kana = false;
        *o++ = kEsc;
        ++p;
      }
      continue;
    }
    if (twoByte) {
      if (pending >= 0) {
        if (!JisPairToSjis(unsigned(pending), b, o) && !cut) cut = o;
        o += 2;
        ++p;
        pending = -1;
        continue;
      }
      // Whole pairs in one step; any byte, ESC included, is a second half.
      while (end - p >= 4 && p[0] != kEsc && p[2] != kEsc) {
        bool ok = JisPairToSjis(p[0], p[1], o);
        ok &= JisPairToSjis(p[2], p[3], o + 2);
        if (!ok && !cut) cut = JisPairToSjis(p[0], p[1], o) ? o + 2 : o;
        o += 4;
        p += 4;
      }
      while (end - p >= 2 && p[0] != kEsc) {
        if (!JisPairToSjis(p[0], p[1], o) && !cut) cut = o;
        o += 2;
        p += 2;
      }
      if (p < end && *p != kEsc) pending = *p++;
      continue;
    }
    if (kana) {
      if (b == kSi) {
        kana = false;
      } else {
        *o++ = uchar(b | 0x80);
      }
      ++p;
      continue;
    }
    if (b == kSo) {
      kana = true;
      ++p;
      continue;
    }
    if (kEuc) {
      if (lead >= 0) {
        if (!JisPairToSjis(unsigned(lead) & 0x7F, b & 0x7Fu, o) && !cut) cut = o;
        o += 2;
        ++p;
        lead = -1;
        continue;
      }
      if (b >= 0xA1 && b <= 0xFE) {
        // Whole EUC pairs in one step. A lead followed by ESC or SO stays
        // pending across the escape, as the byte-by-byte rules have it.
        while (end - p >= 2 && p[0] >= 0xA1 && p[0] <= 0xFE && p[1] != kEsc && p[1] != kSo) {
          if (!JisPairToSjis(p[0] & 0x7Fu, p[1] & 0x7Fu, o) && !cut) cut = o;
          o += 2;
          p += 2;
        }
        if (p < end && *p >= 0xA1 && *p <= 0xFE) {
          lead = *p++;
        }
        continue;
      }
      if (b == 0x8E && end - p >= 2 && p[1] >= 0xA1 && p[1] <= 0xDF) {
        *o++ = p[1];  // SS2: half-width katakana
        p += 2;
        continue;
      }
      if (b == 0x8F && end - p >= 3 && p[1] >= 0xA1 && p[1] <= 0xFE && p[2] >= 0xA1 &&
          p[2] <= 0xFE) {
        o += JisX0212ToSjis(p[1] & 0x7Fu, p[2] & 0x7Fu, o);  // SS3: JIS X 0212
        p += 3;
        continue;
      }
    }
    // Ordinary bytes up to the next one that needs a look.
    do {
      *o++ = *p++;
    } while (p < end && *p != kEsc && *p != kSo && (!kEuc || *p < 0x80));
  }
  if (pending >= 0 || lead >= 0) return -1;
  return long((cut ? cut : o) - begin);
}

// The same into a string (replaced); false when the text must stay as it is.
template <bool kEuc>
bool Convert(const char* in, size_t length, std::string& out) {
  out.resize(length);
  long n = Convert<kEuc>(in, length, &out[0]);
  if (n < 0) return false;
  out.resize(size_t(n));
  return true;
}

}  // namespace jis
