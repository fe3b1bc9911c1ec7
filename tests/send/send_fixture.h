// The send extension in this process over a test installation: alice has a
// live session, her mailbox on a private dovecot (every send logs in to it)
// and her outgoing server a private aiosmtpd, both started by the fixture.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/dovecot_fixture.h"
#include "tests/support/module_driver.h"
#include "tests/support/smtp_fixture.h"
#include "tests/web/session_fixture.h"

class SendFixture : public ::testing::Test {
 protected:
  static constexpr char kPassword[] = "s3cret";
  static constexpr char kSender[] = "UserName=alice\r\nMailAddress=alice@example.com\r\n";

  void SetUp() override;
  void TearDown() override;

  // alice's settings: her mailbox and outgoing server, then sender and
  // other lines.
  void WriteAlice(const std::string& sender = kSender, const std::string& extra = "");
  // SendMailNoAttach with alice's session cookie; the page line the test
  // templates make ("<template>|<message>|<user>"). form gets UserName and
  // Digest in front.
  std::string Send(const std::string& form);
  // Without the UserName and Digest fields.
  std::string SendRaw(const std::string& form);
  // Any command of the extension, posted with alice's session cookie; the
  // page line as Send gives it.
  std::string Post(const std::string& command, const std::string& form);
  // A raw body posted to a command from alice's browser, with the Digest
  // cookie given (alice's when empty).
  ModuleResponse PostBody(const std::string& command, const std::string& body,
                          const std::string& contentType, const std::string& digest = "");

  // The first message of alice's inbox read through her store, so that it
  // is kept in her message cache; its cache location ("127.0.0.1\inbox\<id>")
  // as a compose page names it.
  std::string CacheFirstMessage();
  std::string CacheFolder() const { return m_site.Join("users/alice/cache"); }
  // alice's working folder, where a send keeps its temporary files.
  std::string WorkFolder() const { return m_site.Join("work/alice"); }
  std::vector<std::string> WorkFiles() const;
  std::string LogText() const;
  // Logins at dovecot so far. Dovecot logs a login a moment after it
  // answers it: the count is read once it reaches expected, or after a few
  // seconds.
  int MailLogins(int expected = 0) const;

  SessionInstallation m_site;
  DovecotFixture m_dovecot;
  smtptest::SmtpServer m_smtp;
  std::string m_digest;
};

// The message alice's inbox holds.
extern const char kStoredMessage[];
