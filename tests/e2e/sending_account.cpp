#include "tests/e2e/sending_account.h"

#include <filesystem>
#include <iterator>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

void SendingAccountTest::SetUp() {
  // Without dovecot the test is skipped rather than failed, so subclasses check IsSkipped before
  // their own setup.
  if (!DovecotFixture::IsInstalled()) GTEST_SKIP() << "dovecot is not installed";
  ASSERT_TRUE(m_dovecot.AddUser("alice", "s3cret"));
  std::string error;
  ASSERT_TRUE(m_dovecot.Start(&error)) << error;
  ASSERT_TRUE(m_smtp.Start());
  m_install.Write("qnshare.ini", "[Settings]\r\nAllowAddNewUser=TRUE\r\n");
  const std::string ini = m_install.Path() + "/_default/_system/userinfo.ini";
  const std::string pop3 = std::to_string(m_dovecot.Pop3Port());
  const std::string smtp = std::to_string(m_smtp.Port());
  const ProfileKeyValue values[] = {
      {"RcvProtocol", "POP3"},        {"RcvAuthType", "NONE"},
      {"RcvServerName", "127.0.0.1"}, {"RcvPortNumber", pop3.c_str()},
      {"SndServerName", "127.0.0.1"}, {"SndPortNumber", smtp.c_str()},
  };
  ASSERT_TRUE(WriteProfileStrings(ini.c_str(), "Settings", values, std::size(values)));
  ASSERT_TRUE(m_server.Start(m_install.Path(), RealModuleDir())) << m_server.Log();
  m_session.SetPort(m_server.Port());
  ASSERT_TRUE(m_session.LogIn("alice", "s3cret")) << m_server.Log();
  // Her own settings, which the first login made.
  SetUserSettings({{"MailAddress", "alice@example.com"}, {"BccToSelf", "FALSE"}});
}

void SendingAccountTest::SetUserSettings(std::initializer_list<ProfileKeyValue> values) {
  const std::string own = m_install.Path() + "/users/alice/userinfo.ini";
  const std::vector<ProfileKeyValue> entries(values);
  ASSERT_TRUE(WriteProfileStrings(own.c_str(), "Settings", entries.data(), entries.size()));
}

std::set<std::string> SendingAccountTest::InstallationFiles() const {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(m_install.Path())) {
    // Entries are relative paths such as users/alice/userinfo.ini, and folders are listed as well
    // as files.
    files.insert(fs::relative(entry.path(), m_install.Path()).string());
  }
  return files;
}

}  // namespace e2e
