/*
 * Binds a request's parameter text to a command's declared parameters. Bind splits the text at the
 * delimiter and binds each nonempty item by name (when it holds '=') or by position. Results go
 * into three parallel arrays sized to the declaration: the values, their converted texts, and each
 * slot's state. After the scan, the required count is checked and every slot without a value takes
 * its declared default. Any violation returns 400; 0 means the values are ready for the handler.
 */
#include "platform/parameter_binding.h"

#include <cstring>

#include "platform/sjis.h"

namespace {

constexpr int kBadRequest = 400;

// Names are matched without case, and the first declared match wins; -1 when none matches.
int FindParameter(const ParameterDeclaration& declaration, const char* name, size_t length) {
  for (size_t i = 0; i < declaration.params.size(); ++i) {
    const std::string& declared = declaration.params[i].strName;
    if (sjis::CompareNoCase(declared.data(), declared.size(), name, length) == 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace

int BoundParameters::Bind(const ParameterDeclaration& declaration, const char* text,
                          char delimiter) {
  size_t count = declaration.params.size();
  m_values.assign(count, BoundValue());
  m_texts.assign(count, std::string());
  m_slots.assign(count, Slot::Open);
  // A command without parameters accepts only empty text; any text at all is 400.
  if (count == 0) return *text ? kBadRequest : 0;

  size_t items = 0;
  for (const char* p = text; *p;) {
    const char* end = std::strchr(p, delimiter);
    size_t length = end ? size_t(end - p) : std::strlen(p);
    // Empty items, as from "a&&b" or a trailing delimiter, are skipped and not counted. More
    // nonempty items than declared parameters is 400 at once.
    if (length > 0) {
      if (++items > count) return kBadRequest;
      int status = BindItem(declaration, p, length);
      if (status) return status;
    }
    // Steps past the delimiter when there is one; at the text's end p reaches the NUL and the loop
    // stops.
    p += length + (end ? 1 : 0);
  }
  // A positional value counts toward the required total whether or not its parameter has a
  // default.
  if (m_nPositional + m_nRequiredByName < declaration.nRequired) return kBadRequest;
  FillDefaults(declaration);
  return 0;
}

void BoundParameters::BindRawBody(char* data, DWORD length) {
  m_values.assign(1, BoundValue());
  // The value points at the request text itself, with no text of its own; only slot 0 is set.
  m_values[0].pszText = data;
  m_values[0].dwLength = length;
}

int BoundParameters::BindItem(const ParameterDeclaration& declaration, const char* item,
                              size_t length) {
  const char* equals = static_cast<const char*>(std::memchr(item, '=', length));
  if (equals) return BindNamed(declaration, item, length, equals);
  return BindPositional(declaration, item, length);
}

int BoundParameters::BindNamed(const ParameterDeclaration& declaration, const char* item,
                               size_t length, const char* equals) {
  // The name is the part before the first '='; the value may hold further '=' characters.
  int found = FindParameter(declaration, item, size_t(equals - item));
  if (found < 0) return kBadRequest;
  size_t index = size_t(found);
  // A parameter given twice, whether by name twice or by position and then by name, is 400.
  if (m_slots[index] != Slot::Open) return kBadRequest;
  const DeclaredParameter& param = declaration.params[index];
  // Counted before the value is checked, so a required parameter named with an empty value still
  // counts as given and is stored empty.
  if (!param.bHasDefault) ++m_nRequiredByName;
  const char* value = equals + 1;
  size_t valueLength = length - size_t(value - item);
  // An empty value for a parameter with a default leaves the default, and marking the slot
  // Defaulted still refuses a second mention.
  if (valueLength == 0 && param.bHasDefault) {
    m_slots[index] = Slot::Defaulted;
    return 0;
  }
  return Store(param, index, value, valueLength);
}

int BoundParameters::BindPositional(const ParameterDeclaration& declaration, const char* item,
                                    size_t length) {
  // Positions count only until a required parameter has been named.
  if (m_nRequiredByName > 0) return kBadRequest;
  // Positions fill slots from the first declared parameter on, one slot per positional item.
  if (m_nextPosition >= declaration.params.size()) return kBadRequest;
  size_t index = m_nextPosition++;
  if (m_slots[index] != Slot::Open) return kBadRequest;
  ++m_nPositional;
  return Store(declaration.params[index], index, item, length);
}

int BoundParameters::Store(const DeclaredParameter& param, size_t index, const char* raw,
                           size_t length) {
  ConvertParameterValue(param.type, raw, length, m_values[index], m_texts[index]);
  // The handler reads the text up to its first NUL: "pw%00junk" would be "pw".
  if (m_texts[index].find('\0') != std::string::npos) return kBadRequest;
  m_slots[index] = Slot::Valued;
  return 0;
}

void BoundParameters::FillDefaults(const ParameterDeclaration& declaration) {
  for (size_t i = 0; i < m_slots.size(); ++i) {
    const DeclaredParameter& param = declaration.params[i];
    if (m_slots[i] != Slot::Valued) {
      // Each call gets its own copy: handlers may change their texts.
      m_values[i] = param.defaultValue;
      m_texts[i] = param.strDefaultText;
    }
    // Every text slot, valued or defaulted, gets its pszText pointed at this object's own string
    // only here, so a value read before FillDefaults runs has no such pointer.
    if (param.type == ParamType::Text) m_values[i].pszText = m_texts[i].data();
  }
}
