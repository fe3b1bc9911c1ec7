/*
 * Decodes xxencoded lines: a table built once from kXxAlphabet maps each byte to its six-bit
 * value, DecodeXxLine uses it for the count and the groups, and CXxdecodeFilter passes the bytes
 * on one at a time.
 */
#include "mail/mime/xx_decoder.h"

#include <cstring>

#include "mail/mime/xx_alphabet.h"
#include "platform/sjis.h"

namespace {

struct XxTable {
  signed char value[256];
  XxTable() {
    memset(value, -1, sizeof value);
    for (int i = 0; i < 64; ++i) value[BYTE(kXxAlphabet[i])] = char(i);
  }
  // Characters outside the alphabet count as 0.
  DWORD operator()(BYTE c) const { return value[c] < 0 ? 0 : DWORD(value[c]); }
};
const XxTable kXx;

}  // namespace

int DecodeXxLine(const char* line, size_t length, BYTE* out) {
  if (length == 0) return 0;
  // A "begin " line holds a blank, which no data line can: it carries no data.
  if (length >= 6 && sjis::CompareNoCase(line, 6, "begin ", 6) == 0) return 0;
  int count = kXx.value[BYTE(line[0])];
  size_t groups = (length - 1) / 4;
  // '+' (count 0) and a first character outside the alphabet (-1) end here; otherwise the line
  // must hold exactly (count + 2) / 3 groups.
  if (count <= 0 || groups != size_t(count + 2) / 3) return 0;
  const BYTE* p = reinterpret_cast<const BYTE*>(line) + 1;
  BYTE* o = out;
  for (size_t g = 0; g < groups; ++g, p += 4, o += 3) {
    DWORD v = (kXx(p[0]) << 18) | (kXx(p[1]) << 12) | (kXx(p[2]) << 6) | kXx(p[3]);
    o[0] = BYTE(v >> 16);
    o[1] = BYTE(v >> 8);
    o[2] = BYTE(v);
  }
  return count;
}

COutputFilter* CXxdecodeFilter::WriteText(const char* text) {
  BYTE bytes[66];
  int n = text ? DecodeXxLine(text, strlen(text), bytes) : 0;
  // The base WriteChar is called by name, since this class's own override drops its input.
  for (int i = 0; i < n; ++i) COutputFilter::WriteChar(char(bytes[i]));
  return this;
}
