// Reading mail through qnhttpd from a scripted POP2 server: the login, the
// message list of the inbox, and a second listing that takes in only what
// came since, the messages staying on the server as the user set.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/cp932.h"
#include "platform/profile.h"
#include "tests/e2e/http_harness.h"
#include "tests/support/fake_pop2_server.h"
#include "tests/support/temp_folder.h"

namespace e2e {
namespace {

std::string DataFile(const std::string& name) {
  return ReadFileBytes(std::string(QN_TEST_DATA) + "/receive/" + name);
}

class Pop2ReceiveE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakePop2Server::Options options;
    options.password = "s3cret";
    m_pop2 = std::make_unique<FakePop2Server>(options);
    m_pop2->AddMessage(DataFile("jis.eml"));
    m_pop2->AddMessage(DataFile("ascii.eml"));
    m_install.Write("qnshare.ini", "[Settings]\r\nAllowAddNewUser=TRUE\r\n");
    std::string ini = m_install.Path() + "/_default/_system/userinfo.ini";
    std::string port = std::to_string(m_pop2->Port());
    const ProfileKeyValue values[] = {
        {"RcvProtocol", "POP2"},
        {"RcvServerName", "127.0.0.1"},
        {"RcvPortNumber", port.c_str()},
    };
    ASSERT_TRUE(WriteProfileStrings(ini.c_str(), "Settings", values, 3));
    ASSERT_TRUE(m_server.Start(m_install.Path(), RealModuleDir())) << m_server.Log();
    m_session.SetPort(m_server.Port());
    ASSERT_TRUE(m_session.LogIn("alice", "s3cret"));
  }
  // In the order of arrival (the shipped order is newest first).
  HttpReply MailList() {
    return m_session.Post("qnpull?MailList", "UserName=alice&Digest=---&Mailbox=inbox&SortType=0&");
  }

  std::unique_ptr<FakePop2Server> m_pop2;
  InstallCopy m_install;
  QnHttpd m_server;
  FormSession m_session;
};

TEST_F(Pop2ReceiveE2eTest, LogsInAndListsTheInbox) {
  HttpReply list = MailList();
  ASSERT_EQ(list.status, 200);
  const std::string jis = cp932::FromUtf8("会議の予定");
  EXPECT_TRUE(InOrder(list.body, {jis, "Agenda"})) << list.body;
  // The default LeaveOnServer keeps them there.
  EXPECT_EQ(m_pop2->Remaining().size(), 2u);

  m_pop2->AddMessage(DataFile("sjis.eml"));
  HttpReply again = MailList();
  const std::string sjis = cp932::FromUtf8("こんにちは");
  EXPECT_TRUE(InOrder(again.body, {jis, "Agenda", sjis})) << again.body;
  EXPECT_EQ(again.body.find("Agenda", again.body.find("Agenda") + 1), std::string::npos)
      << "listed once";
  m_pop2->Stop();
  bool sawHelo = false;
  for (const std::string& c : m_pop2->Commands()) sawHelo |= c == "HELO alice s3cret";
  EXPECT_TRUE(sawHelo);
  for (const std::string& c : m_pop2->Commands()) EXPECT_NE(c, "ACKD");
}

}  // namespace
}  // namespace e2e
