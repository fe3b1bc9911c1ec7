// The POP3 clients against a real dovecot the test starts: logins, the inbox
// mirror, and deletions on the server.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "mail/net/apop_server.h"
#include "mail/net/auto_mail_server.h"
#include "mail/net/pop3_client_builders.h"
#include "tests/mail/net/pop3_test_support.h"
#include "tests/support/dovecot_fixture.h"
#include "tests/support/file_size_limit.h"

namespace {

using Strings = std::vector<std::string>;

const char* const kFullDiskUsers[] = {"nofile", "onebig", "noindex"};

class Pop3Dovecot : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!DovecotFixture::IsInstalled()) return;
    m_dovecot = new DovecotFixture;
    m_dovecot->AddUser("alice", "s3cret");
    m_dovecot->AddUser("hashed", "h4shed", true);  // no APOP for this one
    // Users made before the start are known at once, however soon they are used.
    for (const char* user : kFullDiskUsers) m_dovecot->AddUser(user, "pw");
    std::string error;
    if (!m_dovecot->Start(&error)) {
      ADD_FAILURE() << error;
      TearDownTestSuite();
    }
  }
  static void TearDownTestSuite() {
    delete m_dovecot;
    m_dovecot = nullptr;
  }
  void SetUp() override {
    if (!DovecotFixture::IsInstalled()) GTEST_SKIP() << "dovecot is not installed";
    ASSERT_TRUE(m_dovecot) << "dovecot did not start";
  }

  static uint16_t Port() { return m_dovecot->Pop3Port(); }

  // A user of its own for each test, with messages in its inbox.
  static void AddUserWithMail(const std::string& user, const Strings& subjects) {
    ASSERT_TRUE(m_dovecot->AddUser(user, "pw"));
    for (const std::string& subject : subjects) {
      ASSERT_TRUE(m_dovecot->Deliver(user, MakeMessage(subject)));
    }
  }

  static std::string MakeMessage(const std::string& subject) {
    return "From: sender@example.com\r\nTo: someone@example.com\r\nSubject: " + subject +
           "\r\nMessage-Id: <" + subject + "@example.com>\r\n\r\nbody of " + subject +
           "\r\n.a line that begins with a dot\r\n";
  }

  template <class Client>
  std::unique_ptr<Client> Open(const char* user, bool keepOnServer) {
    return m_folders.Open(std::make_unique<Client>("127.0.0.1", Port(), keepOnServer), user, "pw");
  }

  static DovecotFixture* m_dovecot;
  Pop3UserFolders m_folders;
};

DovecotFixture* Pop3Dovecot::m_dovecot = nullptr;

TEST_F(Pop3Dovecot, Logins) {
  const struct {
    const char* name;
    bool apop;
    const char* user;
    const char* password;
    int expected;
  } cases[] = {
      {"USER/PASS", false, "alice", "s3cret", RESULT_SUCCESS},
      {"USER/PASS wrong password", false, "alice", "wrong", E_AUTHENTICATION},
      {"USER/PASS hashed password", false, "hashed", "h4shed", RESULT_SUCCESS},
      {"APOP", true, "alice", "s3cret", RESULT_SUCCESS},
      {"APOP wrong password", true, "alice", "wrong", E_AUTHENTICATION},
      {"APOP without a readable password", true, "hashed", "h4shed", E_AUTHENTICATION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CPop3Server> client =
        c.apop ? std::make_unique<CApopServer>("127.0.0.1", Port(), FALSE)
               : std::make_unique<CPop3Server>("127.0.0.1", Port(), FALSE);
    ASSERT_EQ(client->Connect(), RESULT_SUCCESS);
    EXPECT_EQ(client->Login(c.user, c.password), c.expected);
    EXPECT_EQ(bool(client->IsLoggedIn()), c.expected == RESULT_SUCCESS);
    EndSession(*client);
  }
}

// Automatic authentication: APOP when the server can prove it, else USER/PASS.
TEST_F(Pop3Dovecot, AutomaticAuthenticationFallsBackToUserAndPass) {
  CMailClientFactory factory;
  AddPop3Clients(factory);
  std::unique_ptr<CMailServer> apop =
      CreatePop3Server("127.0.0.1", Port(), "alice", "s3cret", FALSE, factory);
  ASSERT_TRUE(apop);
  EXPECT_TRUE(dynamic_cast<CApopServer*>(apop.get()));
  EndSession(*apop);

  std::unique_ptr<CMailServer> plain =
      CreatePop3Server("127.0.0.1", Port(), "hashed", "h4shed", FALSE, factory);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(dynamic_cast<CApopServer*>(plain.get()));
  EndSession(*plain);

  EXPECT_FALSE(CreatePop3Server("127.0.0.1", Port(), "alice", "wrong", FALSE, factory));
}

TEST_F(Pop3Dovecot, MirrorsTheInboxAndEmptiesTheServer) {
  AddUserWithMail("mirror", {"first", "second", "third"});
  auto client = Open<CPop3Server>("mirror", FALSE);
  std::unique_ptr<CMessageList> list = client->GetMessageList();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->GetCount(), 3);
  CString subject;
  list->GetAt(2)->GetHeaderValue("Subject", subject);
  EXPECT_EQ(subject, "third");
  for (const std::string& key : KeysOf(list.get())) {
    EXPECT_TRUE(m_folders.HasMessageFile("inbox", key)) << key;
  }
  // The dot-stuffed line came back with one dot.
  const std::string key = KeysOf(list.get())[0];
  ASSERT_TRUE(client->GetMessage("1", key.c_str()));
  const std::string cached = ReadFileBytes(m_folders.CacheFolder("inbox") + "/" + key + ".mbc");
  EXPECT_NE(cached.find(".a line that begins"), std::string::npos);
  EXPECT_EQ(cached.find("..a line that begins"), std::string::npos);
  EndSession(*client);
  EXPECT_EQ(m_dovecot->MessageCount("mirror"), 0);

  // The mirror stands without the server's copies.
  client = Open<CPop3Server>("mirror", FALSE);
  EXPECT_EQ(KeysOf(client->GetMessageList().get()), KeysOf(list.get()));
}

TEST_F(Pop3Dovecot, LeaveOnServerKeepsMessagesUntilTheUserDeletesThem) {
  AddUserWithMail("keeper", {"one", "two"});
  auto client = Open<CApopServer>("keeper", TRUE);
  const Strings keys = KeysOf(client->GetMessageList().get());
  ASSERT_EQ(keys.size(), 2u);
  EndSession(*client);
  EXPECT_EQ(m_dovecot->MessageCount("keeper"), 2);

  ASSERT_TRUE(m_dovecot->Deliver("keeper", MakeMessage("three")));
  client = Open<CApopServer>("keeper", TRUE);
  EXPECT_EQ(client->CountNewMessages(), 1);
  const Strings again = KeysOf(client->GetMessageList().get());
  ASSERT_EQ(again.size(), 3u);
  EXPECT_EQ(Strings(again.begin(), again.begin() + 2), keys);
  EXPECT_TRUE(client->DeleteMessage("1", keys[0].c_str()));
  EndSession(*client);
  EXPECT_EQ(m_dovecot->MessageCount("keeper"), 2);
  EXPECT_TRUE(m_folders.HasMessageFile("trash", keys[0]));
}

// A disk that fills during the listing: every message whose file could not
// be written, and every message at all while the index could not be, stays
// on the server; the listing says which file failed; once there is room the
// next listing takes in the rest.
TEST_F(Pop3Dovecot, FullDiskKeepsMailOnTheServerAndReportsIt) {
  const std::string longName(900, 's');  // its file fits, a list of five does not
  struct Mail {
    std::string subject;
    size_t bodyBytes;
  };
  const struct {
    const char* user;
    rlim_t room;  // bytes any one file may hold
    std::vector<Mail> mails;
    int code;
    int listed;
    int keptOnServer;
  } cases[] = {
      {kFullDiskUsers[0], 64, {{"one", 0}, {"two", 0}}, E_OPENMAILFILE, 0, 2},
      {kFullDiskUsers[1],
       16384,
       {{"small", 0}, {"big", 40000}, {"small", 0}},
       E_OPENMAILFILE,
       2,
       1},
      {kFullDiskUsers[2], 4000, std::vector<Mail>(5, {longName, 0}), E_NOMAILBOX, 5, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user);
    Pop3UserFolders folders;
    auto open = [&] {
      return folders.Open(std::make_unique<CPop3Server>("127.0.0.1", Port(), FALSE), c.user, "pw");
    };
    for (size_t i = 0; i < c.mails.size(); ++i) {
      const std::string subject = c.mails[i].subject + std::to_string(i);
      const std::string body(c.mails[i].bodyBytes / 80 * 80, 'x');
      std::string lines;
      for (size_t at = 0; at < body.size(); at += 80) lines += body.substr(at, 78) + "\r\n";
      ASSERT_TRUE(m_dovecot->Deliver(c.user, MakeMessage(subject) + lines));
    }
    std::optional<std::string> outcome = RunWithFileSizeLimit(c.room, [&] {
      auto client = open();
      std::unique_ptr<CMessageList> list = client->GetMessageList();
      const int code = client->TakeWriteFailure();
      EndSession(*client);
      return std::to_string(code) + " " + std::to_string(list ? list->GetCount() : 0);
    });
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, std::to_string(c.code) + " " + std::to_string(c.listed));
    EXPECT_EQ(m_dovecot->MessageCount(c.user), c.keptOnServer);

    auto client = open();
    std::unique_ptr<CMessageList> list = client->GetMessageList();
    EXPECT_EQ(client->TakeWriteFailure(), RESULT_SUCCESS);
    EXPECT_EQ(list ? list->GetCount() : 0, int(c.mails.size()));
    EndSession(*client);
    EXPECT_EQ(m_dovecot->MessageCount(c.user), 0);
  }
}

// A message moved or removed out of the inbox is deleted on the server only
// when the session ends with QUIT. A session that breaks off before it (the
// process was killed) must not let the next listing take the message in
// again: it would then be in the inbox and in the mailbox it went to.
TEST_F(Pop3Dovecot, AMessageThatLeftTheInboxDoesNotComeBackWhenTheSessionBrokeOff) {
  const struct {
    const char* user;
    const char* mailbox;  // where the message went
    std::function<bool(CPop3Server&, const std::string&)> leave;
  } cases[] = {
      {"mover", "work",
       [](CPop3Server& client, const std::string& key) {
         return client.MakeMailbox("work") && client.CopyMessage("1", key.c_str(), "work", true);
       }},
      {"remover", "trash",
       [](CPop3Server& client, const std::string& key) {
         return client.DeleteMessage("1", key.c_str());
       }},
  };
  // Both users at once, a second after the last change of the user list:
  // the server reads it again only when the file's time (in seconds) changes.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  for (const auto& c : cases) ASSERT_TRUE(m_dovecot->AddUser(c.user, "pw"));
  for (const auto& c : cases) {
    for (const char* subject : {"one", "two"}) {
      ASSERT_TRUE(m_dovecot->Deliver(c.user, MakeMessage(subject)));
    }
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user);
    for (bool keep : {true, false}) {
      auto client = Open<CPop3Server>(c.user, keep);
      const Strings keys = KeysOf(client->GetMessageList().get());
      ASSERT_EQ(keys.size(), 2u);
      ASSERT_TRUE(c.leave(*client, keys[0]));
      client.reset();  // no QUIT
      ASSERT_EQ(m_dovecot->MessageCount(c.user), 2);

      client = Open<CPop3Server>(c.user, keep);
      EXPECT_EQ(KeysOf(client->GetMessageList().get()), Strings{keys[1]});
      EndSession(*client);
      EXPECT_EQ(m_dovecot->MessageCount(c.user), keep ? 1 : 0);
      EXPECT_TRUE(m_folders.HasMessageFile(c.mailbox, keys[0]));
      // The next round starts again from two messages on the server alone.
      if (keep) ASSERT_TRUE(m_dovecot->Deliver(c.user, MakeMessage("one")));
      std::filesystem::remove_all(m_folders.MailFolder(""));
      std::filesystem::remove_all(m_folders.CacheFolder(""));
    }
  }
}

}  // namespace
