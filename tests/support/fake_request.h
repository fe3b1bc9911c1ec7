// A request context for code that reads server variables (client address,
// user agent, cookies) and writes header lines, without a module around it.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/extension_block.h"
#include "platform/http_context.h"

class FakeRequest {
 public:
  explicit FakeRequest(std::map<std::string, std::string> variables = {});
  FakeRequest(const FakeRequest&) = delete;
  FakeRequest& operator=(const FakeRequest&) = delete;

  std::map<std::string, std::string>& variables() { return m_variables; }
  CHttpServerContext* context() { return m_context.get(); }
  // The header part the code added so far.
  std::string headers() const { return m_context->GetHeaderPart(); }

 private:
  std::map<std::string, std::string> m_variables;
  QN_EXTENSION_CONTROL_BLOCK m_ecb{};
  std::unique_ptr<CHttpServerContext> m_context;
};
