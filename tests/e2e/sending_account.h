// alice's account for the end-to-end tests that write mail: a private
// dovecot holding her mailbox (POP3, her login), a private SMTP server that
// receives what she sends, and qnhttpd over a copy of the default
// installation, with alice logged in from a browser.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>

#include "platform/profile.h"
#include "tests/e2e/http_harness.h"
#include "tests/support/dovecot_fixture.h"
#include "tests/support/smtp_fixture.h"

namespace e2e {

class SendingAccountTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // Keys of alice's own userinfo.ini.
  void SetUserSettings(std::initializer_list<ProfileKeyValue> values);
  // A form post of alice's browser, with its cookie.
  HttpReply Post(const std::string& target, const std::string& form) {
    return m_session.Post(target, form);
  }
  // Every file and folder under the installation folder, relative to it.
  std::set<std::string> InstallationFiles() const;

  DovecotFixture m_dovecot;
  smtptest::SmtpServer m_smtp;
  InstallCopy m_install;
  QnHttpd m_server;
  FormSession m_session;
};

}  // namespace e2e
