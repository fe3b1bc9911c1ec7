/*
 * Decodes quoted-printable into bytes with a hex table built once at start-up; the buffer form
 * decodes into a scratch array and appends the result.
 */
#include "mail/mime/quoted_printable.h"

#include <cstring>
#include <vector>

#include "base/byte_buffer.h"

namespace {

struct HexTable {
  signed char value[256];
  HexTable() {
    memset(value, -1, sizeof value);
    for (int i = 0; i < 10; ++i) value['0' + i] = char(i);
    for (int i = 0; i < 6; ++i) value['A' + i] = value['a' + i] = char(10 + i);
  }
};
const HexTable kHex;

}  // namespace

size_t QuotedPrintableDecode(const char* chars, size_t length, BYTE* out) {
  const BYTE* p = reinterpret_cast<const BYTE*>(chars);
  const BYTE* end = p + length;
  BYTE* o = out;
  while (p < end) {
    const BYTE c = *p++;
    if (c != '=') {
      *o++ = c;
      continue;
    }
    // With fewer than two bytes left, or with neither hex digits nor CR LF after it, the '=' is
    // copied unchanged.
    if (end - p >= 2) {
      const int high = kHex.value[p[0]];
      const int low = kHex.value[p[1]];
      // Non-hex bytes map to -1, so the OR is negative when either digit is bad; "=3D" gives 3 and
      // 13, the byte 0x3D.
      if ((high | low) >= 0) {
        *o++ = BYTE((high << 4) | low);
        p += 2;
        continue;
      }
      if (p[0] == '\r' && p[1] == '\n') {  // soft line break
        p += 2;
        continue;
      }
    }
    *o++ = '=';
  }
  return size_t(o - out);
}

void QuotedPrintableDecode(const char* chars, int length, CByteBuffer& buffer) {
  if (!chars || length <= 0) return;
  std::vector<BYTE> bytes(static_cast<size_t>(length));
  size_t n = QuotedPrintableDecode(chars, size_t(length), bytes.data());
  buffer.Reserve(buffer.GetLength() + int(n));
  for (size_t i = 0; i < n; ++i) buffer.AppendByte(bytes[i]);
}
