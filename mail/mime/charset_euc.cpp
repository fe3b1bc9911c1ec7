/*
 * Wraps jis::Convert<true> (the JIS form uses false) for EUC-JP text. EucToSjis first skips text
 * with no ESC, SO or 8-bit byte, and swaps in the result only when the conversion succeeded;
 * otherwise the text stays as it was.
 */
#include "mail/mime/charset_euc.h"

#include "mail/mime/jis_converter.h"

bool NeedsEucConversion(const char* in, size_t length) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(in);
  for (size_t i = 0; i < length; ++i) {
    if (p[i] >= 0x80 || p[i] == 0x1B || p[i] == 0x0E) return true;
  }
  return false;
}

bool ConvertEucToSjis(const char* in, size_t length, std::string& out) {
  return jis::Convert<true>(in, length, out);
}

long ConvertEucToSjis(const char* in, size_t length, char* out) {
  return jis::Convert<true>(in, length, out);
}

void EucToSjis(std::string& text) {
  if (!NeedsEucConversion(text.data(), text.size())) return;
  std::string out;
  if (ConvertEucToSjis(text.data(), text.size(), out)) text.swap(out);
}
