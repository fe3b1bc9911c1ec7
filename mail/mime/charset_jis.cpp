/*
 * Provides the ISO-2022-JP to Shift_JIS entry points over jis::Convert<false>, with a scan that
 * skips any text holding neither ESC nor SO.
 */
#include "mail/mime/charset_jis.h"

#include <cstring>

#include "mail/mime/jis_converter.h"

int ParseEscapeSequence(const char* p, const char* end, bool& twoByte, bool& kana) {
  int e = jis::ScanEscape(reinterpret_cast<const unsigned char*>(p),
                          reinterpret_cast<const unsigned char*>(end));
  if (!e) return 0;
  // ScanEscape packs its answer: bit 8 is the two-byte flag, bit 9 the kana flag, and the low byte
  // the sequence length. For example, 0x103 is a three-byte escape to a two-byte set.
  twoByte = (e >> 8) & 1;
  kana = (e >> 9) & 1;
  return e & 0xFF;
}

bool NeedsJisConversion(const char* in, size_t length) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(in);
  for (size_t i = 0; i < length; ++i) {
    if (p[i] == 0x1B || p[i] == 0x0E) return true;
  }
  return false;
}

bool ConvertJisToSjis(const char* in, size_t length, std::string& out) {
  return jis::Convert<false>(in, length, out);
}

long ConvertJisToSjis(const char* in, size_t length, char* out) {
  return jis::Convert<false>(in, length, out);
}

void JisToSjis(std::string& text) {
  if (!NeedsJisConversion(text.data(), text.size())) return;
  std::string out;
  if (ConvertJisToSjis(text.data(), text.size(), out)) text.swap(out);
}
