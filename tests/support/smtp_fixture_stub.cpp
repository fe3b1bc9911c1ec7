// TEMP stub until the SMTP test server lands; deleted at merge.
#include "tests/support/smtp_fixture.h"

namespace smtptest {

SmtpServer::~SmtpServer() = default;
bool SmtpServer::Start() {
  return true;
}
void SmtpServer::Stop() {}
std::vector<ReceivedMail> SmtpServer::Messages() const {
  return {};
}
bool SmtpServer::WaitForMessages(size_t, int) const {
  return false;
}

}  // namespace smtptest
