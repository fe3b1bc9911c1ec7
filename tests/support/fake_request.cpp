/*
 * Builds an extension control block whose variable lookup reads a std::map, and wraps it in a
 * context that writes to an in-memory string.
 */
#include "tests/support/fake_request.h"

#include <cstring>

namespace {

// Copies the value with its NUL; a too small buffer gets the needed size (6 for a 5-byte value)
// and 0.
int GetVariable(void* conn, const char* name, char* buf, uint32_t* size) {
  auto* variables = static_cast<std::map<std::string, std::string>*>(conn);
  auto found = variables->find(name);
  if (found == variables->end()) return 0;
  uint32_t need = uint32_t(found->second.size() + 1);
  if (*size < need) {
    *size = need;
    return 0;
  }
  std::memcpy(buf, found->second.c_str(), need);
  *size = need;
  return 1;
}

}  // namespace

FakeRequest::FakeRequest(std::map<std::string, std::string> variables)
    : m_variables(std::move(variables)) {
  m_ecb.cbSize = sizeof m_ecb;
  // Points at the member map, so lookups see later changes made through variables().
  m_ecb.ConnID = &m_variables;
  m_ecb.lpszMethod = "GET";
  m_ecb.lpszQueryString = "";
  m_ecb.lpszPathInfo = "";
  m_ecb.GetServerVariable = GetVariable;
  m_context = std::make_unique<CHttpServerContext>(nullptr, &m_ecb);
  m_context->SetStream(std::make_unique<std::string>());
}
