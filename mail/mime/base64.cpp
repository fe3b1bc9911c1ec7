/*
 * Encodes bytes as base64 text and decodes it back, with the standard alphabet ('=' padded) or the
 * mailbox-name one (unpadded). Decoding looks each character up in a 256-entry table and keeps up
 * to three pending six-bit values in the decoder between calls, so a group split across calls
 * still decodes. The CString helpers size the string for the worst case, write in place and trim
 * to what was written.
 */
#include "mail/mime/base64.h"

#include <string>

namespace {

const char kStandard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kMailboxName[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+,";

// Both marks are above 63 and have the high bit set, so Decode's fast path can spot a skip or a
// pad among four values with one OR and one test.
const BYTE kSkip = 0x80;
const BYTE kPad = 0x81;

struct DecodeTable {
  BYTE value[256];
  DecodeTable(const char* alphabet, bool padded) {
    for (int i = 0; i < 256; ++i) value[i] = kSkip;
    for (int i = 0; i < 64; ++i) value[BYTE(alphabet[i])] = BYTE(i);
    if (padded) value[BYTE('=')] = kPad;
  }
};
const DecodeTable kStandardTable(kStandard, true);
// The mailbox-name table has no '=' entry, so there '=' is skipped like any other foreign
// character.
const DecodeTable kMailboxNameTable(kMailboxName, false);

}  // namespace

char* Base64EncodeTo(const void* bytes, size_t length, char* out, Base64Alphabet alphabet) {
  const bool padded = alphabet == Base64Alphabet::kStandard;
  const char* a = padded ? kStandard : kMailboxName;
  const BYTE* b = static_cast<const BYTE*>(bytes);
  size_t i = 0;
  for (; i + 3 <= length; i += 3, out += 4) {
    out[0] = a[b[i] >> 2];
    out[1] = a[((b[i] & 3) << 4) | (b[i + 1] >> 4)];
    out[2] = a[((b[i + 1] & 15) << 2) | (b[i + 2] >> 6)];
    out[3] = a[b[i + 2] & 63];
  }
  // The tail: one byte gives two characters plus "==" when padded, and two bytes give three
  // characters plus "=".
  if (i < length) {
    BYTE b1 = i + 1 < length ? b[i + 1] : 0;
    *out++ = a[b[i] >> 2];
    *out++ = a[((b[i] & 3) << 4) | (b1 >> 4)];
    if (i + 1 < length) {
      *out++ = a[(b1 & 15) << 2];
    } else if (padded) {
      *out++ = '=';
    }
    if (padded) *out++ = '=';
  }
  return out;
}

void Base64Encode(const void* bytes, int length, CString& text) {
  if (!bytes || length <= 0) return;
  std::string& s = text.str();
  size_t at = s.size();
  s.resize(at + Base64EncodedLength(size_t(length)));
  Base64EncodeTo(bytes, size_t(length), &s[at]);
}

CBase64Decoder::CBase64Decoder(Base64Alphabet alphabet)
    : m_values(alphabet == Base64Alphabet::kStandard ? kStandardTable.value
                                                     : kMailboxNameTable.value) {}

int CBase64Decoder::Decode(const char* chars, size_t length, BYTE* out) {
  const BYTE* p = reinterpret_cast<const BYTE*>(chars);
  const BYTE* end = p + length;
  BYTE* o = out;
  for (;;) {
    // Whole groups of four alphabet characters, the usual case, in one step.
    if (m_count == 0) {
      while (end - p >= 4) {
        BYTE a = m_values[p[0]], b = m_values[p[1]];
        BYTE c = m_values[p[2]], d = m_values[p[3]];
        // A skip or pad mark among the four leaves the whole group to the one-at-a-time path
        // below.
        if ((a | b | c | d) & 0x80) break;
        DWORD v = (DWORD(a) << 18) | (DWORD(b) << 12) | (DWORD(c) << 6) | d;
        o[0] = BYTE(v >> 16);
        o[1] = BYTE(v >> 8);
        o[2] = BYTE(v);
        o += 3;
        p += 4;
      }
    }
    if (p >= end) break;
    BYTE v = m_values[*p++];
    // Values are collected one at a time; a '=' with fewer than two values pending is passed over,
    // and so is every skip mark.
    if (v < 64) {
      m_bits = (m_bits << 6) | v;
      if (++m_count == 4) {
        o[0] = BYTE(m_bits >> 16);
        o[1] = BYTE(m_bits >> 8);
        o[2] = BYTE(m_bits);
        o += 3;
        Reset();
      }
    } else if (v == kPad && m_count >= 2) {
      // Padding ends the group: two values give one byte, three give two.
      o += Finish(o);
    }
  }
  return int(o - out);
}

int CBase64Decoder::Finish(BYTE* out) {
  int n = 0;
  if (m_count == 2) {
    out[n++] = BYTE(m_bits >> 4);
  } else if (m_count == 3) {
    // Three values hold 18 bits: bits 17-10 are the first byte and bits 9-2 the second, and the
    // low two bits are padding.
    out[n++] = BYTE(m_bits >> 10);
    out[n++] = BYTE(m_bits >> 2);
  }
  Reset();
  return n;
}

void Base64Decode(const char* chars, int length, CString& text) {
  if (!chars || length <= 0) return;
  std::string& s = text.str();
  size_t at = s.size();
  s.resize(at + CBase64Decoder::MaxDecodedLength(size_t(length)));
  // A fresh decoder is made for each call, so nothing carries over from an earlier call.
  CBase64Decoder decoder;
  int n = decoder.Decode(chars, size_t(length), reinterpret_cast<BYTE*>(&s[at]));
  s.resize(at + size_t(n));  // an unfinished group at the end is ignored
}
