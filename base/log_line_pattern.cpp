#include "base/log_line_pattern.h"

#include <cstring>

namespace {

struct Placeholder {
  const char* text;
  LogField field;
};

const Placeholder kPlaceholders[] = {
    {"%Date%", LogField::kDate},
    {"%Time%", LogField::kTime},
    {"%LoginUser%", LogField::kLoginUser},
    {"%UserAgent%", LogField::kUserAgent},
    {"%RemoteAddr%", LogField::kRemoteAddr},
    {"%RemoteHost%", LogField::kRemoteHost},
    {"%RequestCommand%", LogField::kRequestCommand},
    {"%Result%", LogField::kResult},
    {"%Description%", LogField::kDescription},
};

// The extra value for "%d" at text, when it is one and the value is not empty.
const CString* ExtraAt(const char* text, const CString (&extras)[kLogExtraCount]) {
  if (text[0] != '%' || text[1] < '0' || text[1] > '9') return nullptr;
  const CString& value = extras[text[1] - '0'];
  return value.IsEmpty() ? nullptr : &value;
}

// "%0" to "%9" of a message text, in one pass.
CString ExpandExtras(const CString& text, const CString (&extras)[kLogExtraCount]) {
  std::string out;
  for (const char* p = text.c_str(); *p;) {
    if (const CString* extra = ExtraAt(p, extras)) {
      out += extra->str();
      p += 2;
    } else {
      out += *p++;
    }
  }
  return CString(std::move(out));
}

const Placeholder* PlaceholderAt(const char* text) {
  for (const Placeholder& p : kPlaceholders) {
    if (std::strncmp(text, p.text, std::strlen(p.text)) == 0) return &p;
  }
  return nullptr;
}

}  // namespace

void AppendBlanked(std::string& out, const char* value) {
  // A trail byte is never below 0x40, so blanking bytes by value keeps every
  // double-byte character whole.
  for (; *value; ++value) {
    const char c = *value;
    unsigned char u = static_cast<unsigned char>(c);
    out += (u < 0x20 || u == 0x7F) ? ' ' : c;
  }
}

CString ExpandLogPattern(const char* pattern, const LogFieldSource& field,
                         const CString (&extras)[kLogExtraCount]) {
  // '%' is never a trail byte, so the pattern can be walked byte by byte.
  std::string out;
  for (const char* p = pattern ? pattern : ""; *p;) {
    if (*p != '%') {
      out += *p++;
    } else if (const Placeholder* placeholder = PlaceholderAt(p)) {
      CString value = field(placeholder->field);
      if (placeholder->field == LogField::kDescription) value = ExpandExtras(value, extras);
      AppendBlanked(out, value);
      p += std::strlen(placeholder->text);
    } else if (const CString* extra = ExtraAt(p, extras)) {
      AppendBlanked(out, *extra);
      p += 2;
    } else {
      out += *p++;
    }
  }
  return CString(std::move(out));
}
