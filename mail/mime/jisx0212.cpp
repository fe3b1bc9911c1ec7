/*
 * Maps a JIS X 0212 row and cell to code page 932 through a 94 by 94 table built on first use.
 * Each cell's three-byte EUC-JP form goes through iconv to UTF-16LE, and that unit is then encoded
 * to code page 932. Any cell that fails along the way holds the geta code.
 */
#include "mail/mime/jisx0212.h"

#include <iconv.h>

#include <string>

#include "platform/cp932.h"

namespace {

const unsigned short kGeta = 0x81AC;

// Built once from the C library's EUC-JP table and our code page 932 encoder.
struct JisX0212Table {
  unsigned short code[94][94];
  JisX0212Table() {
    iconv_t cd = iconv_open("UTF-16LE", "EUC-JP");
    for (int r = 0; r < 94; ++r) {
      for (int c = 0; c < 94; ++c) code[r][c] = Lookup(cd, r, c);
    }
    if (cd != iconv_t(-1)) iconv_close(cd);
  }
  static unsigned short Lookup(iconv_t cd, int r, int c) {
    if (cd == iconv_t(-1)) return kGeta;
    char in[3] = {char(0x8F), char(0xA1 + r), char(0xA1 + c)};
    char unit[4];
    char* ip = in;
    char* op = unit;
    size_t il = sizeof in, ol = sizeof unit;
    // Resets the converter's shift state before each cell, so one failed conversion cannot affect
    // the next.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Only a single UTF-16 unit is accepted; a character that needs a surrogate pair yields four
    // bytes and becomes geta.
    if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1) || il != 0 || op - unit != 2) return kGeta;
    unsigned char lo = static_cast<unsigned char>(unit[0]);
    unsigned char hi = static_cast<unsigned char>(unit[1]);
    char16_t u = char16_t(lo | (hi << 8));
    std::string sjis = cp932::FromUnit(u);
    if (sjis.size() == 2) return (unsigned char)(sjis[0]) << 8 | (unsigned char)(sjis[1]);
    if (sjis.size() == 1 && sjis[0] != '?') return (unsigned char)(sjis[0]);
    return kGeta;
  }
};

}  // namespace

int JisX0212ToSjis(unsigned j1, unsigned j2, unsigned char* out) {
  static const JisX0212Table table;
  unsigned short code = kGeta;
  // Unsigned subtraction wraps values below 0x21 to large numbers, so one comparison checks both
  // ends.
  if (j1 - 0x21u < 94 && j2 - 0x21u < 94) code = table.code[j1 - 0x21][j2 - 0x21];
  if (code < 0x100) {
    out[0] = (unsigned char)(code);
    return 1;
  }
  out[0] = (unsigned char)(code >> 8);
  out[1] = (unsigned char)(code);
  return 2;
}
