// Reading mail through qnhttpd while its disk is full: the message list page
// says which file could not be written and shows what was taken in, the
// request log has the line, the server keeps what was not saved, and once
// there is room the next list holds everything.
#include <gtest/gtest.h>

#include <string>

#include "platform/profile.h"
#include "tests/e2e/http_harness.h"
#include "tests/e2e/receive_account.h"
#include "tests/support/dovecot_fixture.h"
#include "tests/support/temp_folder.h"

namespace e2e {
namespace {

// No message file of the large message fits; everything else does.
constexpr uint64_t kRoom = 16384;

std::string Message(const std::string& subject, size_t bodyLines) {
  std::string text = "From: sender@example.com\r\nTo: alice@example.com\r\nSubject: " + subject +
                     "\r\nMessage-Id: <" + subject + "@example.com>\r\n\r\n";
  for (size_t i = 0; i < bodyLines; ++i) text += std::string(76, 'x') + "\r\n";
  return text + "end of " + subject + "\r\n";
}

TEST(FullDiskReceiveE2eTest, ListSaysWhatCouldNotBeSavedAndKeepsItOnTheServer) {
  if (!DovecotFixture::IsInstalled()) GTEST_SKIP() << "dovecot is not installed";
  DovecotFixture dovecot;
  ASSERT_TRUE(dovecot.AddUser("alice", "s3cret"));
  std::string error;
  ASSERT_TRUE(dovecot.Start(&error)) << error;
  ASSERT_TRUE(dovecot.Deliver("alice", Message("first", 1)));
  ASSERT_TRUE(dovecot.Deliver("alice", Message("large", 500)));
  ASSERT_TRUE(dovecot.Deliver("alice", Message("third", 1)));

  InstallCopy install;
  install.Write("message.ini", "[Messages]\r\nE_OPENMAILFILE=code30\r\n");
  install.Write("qnshare.ini", "[Settings]\r\nAllowAddNewUser=TRUE\r\n");
  ASSERT_TRUE(PointNewUsersAt(install.Path(), kPop3, dovecot));
  ASSERT_TRUE(WriteProfileString((install.Path() + "/_default/_system/userinfo.ini").c_str(),
                                 "Settings", "LeaveOnServer", "FALSE"));
  // Listed in the order of arrival (the shipped order is newest first).
  const std::string form = "UserName=alice&Digest=---&Mailbox=inbox&SortType=0";

  QnHttpd full;
  full.SetFileSizeLimit(kRoom);
  ASSERT_TRUE(full.Start(install.Path(), RealModuleDir())) << full.Log();
  FormSession session(full.Port());
  ASSERT_TRUE(session.LogIn("alice", "s3cret")) << full.Log();
  HttpReply list = session.Post("qnpull?MailList", form);
  ASSERT_EQ(list.status, 200);
  EXPECT_TRUE(InOrder(list.body, {"code30", "first", "third"})) << list.body;
  EXPECT_EQ(list.body.find("large"), std::string::npos);
  // A list is not logged at the normal level; one that failed is.
  EXPECT_NE(install.Read("log/qnshare.log").find(",MailList,30,code30"), std::string::npos)
      << install.Read("log/qnshare.log");
  full.Stop();
  EXPECT_EQ(dovecot.MessageCount("alice"), 1);

  QnHttpd roomy;
  ASSERT_TRUE(roomy.Start(install.Path(), RealModuleDir())) << roomy.Log();
  session.SetPort(roomy.Port());  // the session lives on in the installation
  list = session.Post("qnpull?MailList", form);
  ASSERT_EQ(list.status, 200);
  EXPECT_TRUE(InOrder(list.body, {"first", "third", "large"})) << list.body;
  EXPECT_EQ(list.body.find("code30"), std::string::npos);
  roomy.Stop();
  EXPECT_EQ(dovecot.MessageCount("alice"), 0);
}

}  // namespace
}  // namespace e2e
