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

  std::map<std::string, std::string>& variables() { return variables_; }
  CHttpServerContext* context() { return context_.get(); }
  // The header part the code added so far.
  std::string headers() const { return context_->GetHeaderPart(); }

 private:
  std::map<std::string, std::string> variables_;
  QN_EXTENSION_CONTROL_BLOCK ecb_{};
  std::unique_ptr<CHttpServerContext> context_;
};
