#include "web/percent_u_rewrite.h"

#include <cstring>

#include "platform/cp932.h"
#include "platform/url_decode.h"

namespace {

// The unit of "%uXXXX" at text (which starts at the '%'), or -1.
long ReadUnit(const char* text) {
  if (text[1] != 'u' && text[1] != 'U') return -1;
  long unit = 0;
  for (int i = 2; i < 6; ++i) {
    int digit = HexDigitValue(text[i]);  // stops at the NUL: no read past the end
    if (digit < 0) return -1;
    unit = unit << 4 | digit;
  }
  return unit;
}

void AppendUnit(std::string& out, char16_t unit) {
  for (char c : cp932::FromUnit(unit)) {
    switch (c) {
      case '%':
        out += "%25";
        break;
      case '&':
        out += "%26";
        break;
      case '=':
        out += "%3D";
        break;
      case '+':
        out += "%2B";
        break;
      case '?':
        out += "%3F";
        break;
      default:
        out += c;
    }
  }
}

}  // namespace

std::string RewritePercentU(const char* query) {
  std::string out;
  const char* p = query ? query : "";
  for (;;) {
    const char* percent = std::strchr(p, '%');
    if (!percent) {
      out += p;
      return out;
    }
    out.append(p, size_t(percent - p));
    long unit = ReadUnit(percent);
    if (unit < 0) {
      out += '%';
      p = percent + 1;
    } else {
      AppendUnit(out, char16_t(unit));
      p = percent + 6;
    }
  }
}
