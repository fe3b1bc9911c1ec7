/*
 * Decodes uuencoded body lines: DecodeUuLine checks a line's count character against its length
 * and turns each four-character group back into three bytes, and CUudecodeFilter passes each
 * decoded line on in one write.
 */
#include "mail/mime/uu_decoder.h"

#include <cstring>

#include "platform/sjis.h"

namespace {

bool StartsWithNoCase(const char* line, size_t length, const char* word) {
  size_t n = strlen(word);
  return length >= n && sjis::CompareNoCase(line, n, word, n) == 0;
}

}  // namespace

int DecodeUuLine(const char* line, size_t length, BYTE* out) {
  if (length == 0) return 0;
  if (StartsWithNoCase(line, length, "begin ") || StartsWithNoCase(line, length, "end")) return 0;
  BYTE first = BYTE(line[0]);
  if (first < 0x20 || first > 0x60) return 0;
  int count = (first - 0x20) & 63;
  size_t groups = (length - 1) / 4;
  // The line must hold exactly the groups its count needs, with up to three stray characters after
  // them: count 45 ('M') needs 15 groups, so lengths 61 to 64 pass.
  if (count == 0 || groups != size_t(count + 2) / 3) return 0;
  const BYTE* p = reinterpret_cast<const BYTE*>(line) + 1;
  BYTE* o = out;
  for (size_t g = 0; g < groups; ++g, p += 4, o += 3) {
    DWORD v = (DWORD((p[0] - 0x20) & 63) << 18) | (DWORD((p[1] - 0x20) & 63) << 12) |
              (DWORD((p[2] - 0x20) & 63) << 6) | DWORD((p[3] - 0x20) & 63);
    o[0] = BYTE(v >> 16);
    o[1] = BYTE(v >> 8);
    o[2] = BYTE(v);
  }
  return count;
}

COutputFilter* CUudecodeFilter::WriteText(const char* text) {
  BYTE bytes[66];
  int n = text ? DecodeUuLine(text, strlen(text), bytes) : 0;
  // The base WriteBytes is called by name, since this class's own override drops its input.
  if (n) COutputFilter::WriteBytes(bytes, n);
  return this;
}
