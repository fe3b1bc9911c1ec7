// Binding a parameter text to a command's declared parameters, by name or
// by position, typed and defaulted.
#pragma once
#include <string>
#include <vector>

#include "platform/parameter_declaration.h"

// The values of one call; the texts live here until the handler returns.
class BoundParameters {
 public:
  // 0 when bound, else the HTTP status of the refusal (400), among them a
  // value that decodes to a NUL.
  int Bind(const ParameterDeclaration& declaration, const char* text, char delimiter);
  // The raw body: its text and the number of bytes from there to the end.
  void BindRawBody(char* data, DWORD length);

  const BoundValue* GetValues() const { return m_values.data(); }

 private:
  enum class Slot { Open, Valued, Defaulted };

  int BindItem(const ParameterDeclaration& declaration, const char* item, size_t length);
  int BindNamed(const ParameterDeclaration& declaration, const char* item, size_t length,
                const char* equals);
  int BindPositional(const ParameterDeclaration& declaration, const char* item, size_t length);
  int Store(const DeclaredParameter& param, size_t index, const char* raw, size_t length);
  void FillDefaults(const ParameterDeclaration& declaration);

  std::vector<BoundValue> m_values;
  std::vector<std::string> m_texts;  // sized once: the handler keeps pointers
  std::vector<Slot> m_slots;
  size_t m_nextPosition = 0;
  int m_nPositional = 0;
  int m_nRequiredByName = 0;
};
