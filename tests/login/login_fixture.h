// The login extension in this process over a test installation, with a
// scripted POP3 server as the users' mail server.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/registry.h"
#include "platform/socket.h"
#include "tests/support/fake_pop3_server.h"
#include "tests/support/module_driver.h"
#include "tests/web/session_fixture.h"

// The client every request comes from unless a test says otherwise.
constexpr char kAddress[] = "192.0.2.10";
constexpr char kAgent[] = "Mozilla/5.0 (X11; Linux)";

class LoginFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The pages name their result: "<template>|<user>|<digest>|code<N>".
  void WriteTemplates();
  // alice, a known user whose mail account is on the scripted server.
  void AddAlice(const std::string& authType = "NONE", const std::string& extra = "");
  // A fresh scripted server (the one before is stopped).
  void StartMailServer(const FakePop3Server::Options& options);

  // The request's server variables of a client.
  static std::map<std::string, std::string> Client(const std::string& address = kAddress,
                                                   const std::string& agent = kAgent);
  struct Reply {
    std::string headers;
    std::string body;
  };
  // A POST of the command with its form fields from the client.
  Reply Post(const std::string& command, const std::string& form,
             std::map<std::string, std::string> variables = Client());

  // The Digest cookie the reply sets, "" when none.
  static std::string CookieDigest(const Reply& reply);
  std::string AccessText() const { return ReadFileBytes(m_site.AccessFile("alice")); }
  bool HasRecord() const;

  SessionInstallation m_site;
  std::unique_ptr<FakePop3Server> m_mail;
};
