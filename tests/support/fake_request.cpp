#include "tests/support/fake_request.h"

#include <cstring>

namespace {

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
    : variables_(std::move(variables)) {
  ecb_.cbSize = sizeof ecb_;
  ecb_.ConnID = &variables_;
  ecb_.lpszMethod = "GET";
  ecb_.lpszQueryString = "";
  ecb_.lpszPathInfo = "";
  ecb_.GetServerVariable = GetVariable;
  context_ = std::make_unique<CHttpServerContext>(nullptr, &ecb_);
  context_->SetStream(std::make_unique<std::string>());
}
