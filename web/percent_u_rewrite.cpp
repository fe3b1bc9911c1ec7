/*
 * Rewrites a query string in one pass from left to right. Text up to each '%' is copied as it is.
 * A '%' that PercentUnitAt reads as a unit becomes that unit's code page 932 bytes, and any other
 * '%' is copied on its own and scanning goes on after it.
 */
#include "web/percent_u_rewrite.h"

#include <cstring>

#include "platform/cp932.h"
#include "platform/url_decode.h"

namespace {

void AppendUnit(std::string& out, char16_t unit) {
  // Left as an escape, so that the binding refuses it as any decoded NUL.
  if (unit == 0) {
    out += "%00";
    return;
  }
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
    long unit = PercentUnitAt(percent);
    if (unit < 0) {
      out += '%';
      p = percent + 1;
    } else {
      AppendUnit(out, char16_t(unit));
      // A recognised escape is '%', 'u' and four hexadecimal digits, six characters in all, so
      // scanning goes on after them.
      p = percent + 6;
    }
  }
}
