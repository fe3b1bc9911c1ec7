// The receive extension in this process over a test installation: alice has
// a live session and her mail on a scripted POP3 server. Tests either run a
// command's own step on a bench set up as the handler skeleton leaves it, or
// send the whole command through the extension's entry point.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "base/common_information.h"
#include "base/request_log.h"
#include "tests/support/fake_pop3_server.h"
#include "tests/support/fake_request.h"
#include "tests/web/session_fixture.h"
#include "tests/web/step_bench.h"
#include "web/handler_skeleton.h"
#include "web/template_page.h"
#include "web/user_context.h"

class ReceiveFixture : public ::testing::Test {
 protected:
  static constexpr char kPassword[] = "secret";

  void SetUp() override;
  void TearDown() override;

  // alice's settings: her account on the scripted server and extra lines.
  void WriteAlice(const std::string& extra = "");
  // A message on the server: "Message-Id: <uid@test>", the subject, a body.
  void AddMessage(const std::string& uid, const std::string& subject,
                  const std::string& body = "hello");
  // Lists the inbox once, so that the store saves its list.
  void ListInbox();

  struct Reply {
    std::string headers;  // less Content-Length
    std::string body;
    int64_t declaredLength = -1;  // the Content-Length sent, -1 for none
  };
  // A POST of the command with alice's session cookie; form gets UserName
  // and Digest in front.
  Reply Post(const std::string& command, const std::string& form);
  // Without the UserName and Digest fields.
  Reply PostRaw(const std::string& command, const std::string& form);

  std::string CacheFolder() const { return m_site.Join("users/alice/cache"); }
  std::string InboxCacheFolder() const { return CacheFolder() + "/127.0.0.1/inbox"; }
  std::string LogText() const;

  SessionInstallation m_site;
  std::unique_ptr<FakePop3Server> m_mail;
  std::string m_digest;
};

// The file names in a folder and every folder below it.
std::vector<std::string> ListFiles(const std::string& folder);
