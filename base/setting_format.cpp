/*
 * Fills printf-like settings without calling printf. One left-to-right pass copies the format and
 * substitutes values until count of them are used.
 */
#include "base/setting_format.h"

#include <cstring>
#include <string>

CString FillSettingFormat(const char* format, char conversion, const char* value) {
  return FillSettingFormats(format, conversion, &value, 1);
}

CString FillSettingFormats(const char* format, char conversion, const char* const* values,
                           size_t count) {
  if (!format) return CString();
  std::string out;
  size_t filled = 0;
  for (const char* p = format; *p; ++p) {
    // After count values, later placeholders are copied as they are; "Re: %s %s" with the single
    // value "x" gives "Re: x %s".
    if (filled < count && p[0] == '%' && p[1] == conversion) {
      const char* value = values[filled++];
      out += value ? value : "";
      ++p;
    } else if (p[0] == '%' && p[1] == '%') {
      // A literal percent sign: its second '%' must not start a placeholder.
      out += "%%";
      ++p;
    } else {
      out += *p;
    }
  }
  return CString(out);
}

CString FillSettingNumber(const char* format, long long number) {
  return FillSettingFormat(format, 'd', std::to_string(number).c_str());
}
