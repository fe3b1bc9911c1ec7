#include "base/setting_format.h"

#include <cstring>
#include <string>

CString FillSettingFormat(const char* format, char conversion, const char* value) {
  if (!format) return CString();
  std::string out;
  bool filled = false;
  for (const char* p = format; *p; ++p) {
    if (!filled && p[0] == '%' && p[1] == conversion) {
      out += value ? value : "";
      filled = true;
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
