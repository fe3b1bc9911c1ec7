/*
 * Turns a command's declaration text (blank-separated Name, Name=default or Name="default" items)
 * and its type list into a ParameterDeclaration, and converts values by type.
 * ParseParameterDeclaration first accepts a lone RawBody type as is. Otherwise ParseNames splits
 * the items through ReadItem, the names must match the types one for one, and each default is
 * converted once by ConvertParameterValue.
 */
#include "platform/parameter_declaration.h"

#include <cstdlib>
#include <cstring>

#include "platform/decimal.h"
#include "platform/url_decode.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Reads one declaration item at p: Name, Name=default or Name="default".
bool ReadItem(const char*& p, DeclaredParameter& param) {
  const char* start = p;
  while (*p && !IsBlank(*p) && *p != '=') ++p;
  param.strName.assign(start, size_t(p - start));
  if (param.strName.empty()) return false;
  if (*p != '=') return true;
  ++p;
  param.bHasDefault = true;
  if (*p == '"') {
    const char* close = std::strchr(p + 1, '"');
    if (!close) return false;
    param.strDefaultText.assign(p + 1, size_t(close - p - 1));
    p = close + 1;
    return *p == '\0' || IsBlank(*p);
  }
  start = p;
  while (*p && !IsBlank(*p)) ++p;
  param.strDefaultText.assign(start, size_t(p - start));
  return true;
}

bool ParseNames(const char* text, std::vector<DeclaredParameter>& params) {
  // A null declaration reads as empty and gives no parameters.
  const char* p = text ? text : "";
  for (;;) {
    while (IsBlank(*p)) ++p;
    if (!*p) return true;
    DeclaredParameter param;
    if (!ReadItem(p, param)) return false;
    params.push_back(std::move(param));
  }
}

long ParseInteger(const std::string& text) {
  return long(decimal::ToInt64(text.c_str()));
}

}  // namespace

void ConvertParameterValue(ParamType type, const char* raw, size_t length, BoundValue& value,
                           std::string& text) {
  // The copy supplies the terminator that ToInt64, strtof and strtod read up to. Numeric text is
  // not URL-decoded.
  std::string plain(raw, length);
  switch (type) {
    case ParamType::Short:
      value.nShort = static_cast<short>(ParseInteger(plain));
      break;
    case ParamType::Long:
      value.nLong = static_cast<LONG>(ParseInteger(plain));
      break;
    case ParamType::Float:
      value.fFloat = std::strtof(plain.c_str(), nullptr);
      break;
    case ParamType::Double:
      value.dDouble = std::strtod(plain.c_str(), nullptr);
      break;
    case ParamType::Text:
    case ParamType::RawBody:
      text = UrlDecode(raw, length);
      break;
  }
}

bool ParseParameterDeclaration(const CommandEntry& entry, ParameterDeclaration& out) {
  out = ParameterDeclaration();
  // A body-only command needs no names, and its declaration text is not read.
  if (entry.nTypes == 1 && entry.pTypes[0] == ParamType::RawBody) {
    out.bRawBody = true;
    return true;
  }
  if (!ParseNames(entry.pszDeclaration, out.params)) return false;
  // "a b=1" with three types fails here.
  if (static_cast<int>(out.params.size()) != entry.nTypes) return false;
  bool defaultsBegun = false;
  for (int i = 0; i < entry.nTypes; ++i) {
    DeclaredParameter& param = out.params[size_t(i)];
    param.type = entry.pTypes[i];
    if (param.type == ParamType::RawBody) return false;
    if (!param.bHasDefault) {
      // Defaults may only trail: "a=1 b" fails at b.
      if (defaultsBegun) return false;
      ++out.nRequired;
      continue;
    }
    defaultsBegun = true;
    // The copy is needed because strDefaultText is both the source and the destination of the
    // conversion.
    std::string raw = param.strDefaultText;
    ConvertParameterValue(param.type, raw.data(), raw.size(), param.defaultValue,
                          param.strDefaultText);
  }
  return true;
}
