// The parsed form of a command's parameter declaration (syntax in
// command_table.h), made once per command and kept for the module's life.
#pragma once
#include <string>
#include <vector>

#include "platform/command_table.h"

struct DeclaredParameter {
  std::string strName;
  ParamType type = ParamType::Text;
  bool bHasDefault = false;
  std::string strDefaultText;  // URL-decoded
  BoundValue defaultValue;     // numeric defaults, converted
};

struct ParameterDeclaration {
  std::vector<DeclaredParameter> params;
  int nRequired = 0;
  bool bRawBody = false;
};

// Parses a row's declaration against its types. False when the declaration
// does not fit the handler (count, order, quoting): a fault of the table.
bool ParseParameterDeclaration(const CommandEntry& entry, ParameterDeclaration& out);

// Converts a request value (or a default) by type into value; texts are
// URL-decoded into text.
void ConvertParameterValue(ParamType type, const char* raw, size_t length, BoundValue& value,
                           std::string& text);
