// The IMAP4 client against a real dovecot the test starts: logins, the
// mailbox tree, the message list, messages and their cache, deletion to the
// trash, copies, mailbox changes and the new-mail count.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "mail/mime/mutf7_filters.h"
#include "mail/net/auto_mail_server.h"
#include "mail/net/mail_client_factory.h"
#include "tests/mail/net/imap4_test_support.h"
#include "tests/support/dovecot_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// 日本語のフォルダ in Shift_JIS and in UTF-8.
const char kJapaneseSjis[] = "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x74\x83\x48\x83\x8b\x83\x5f";
const char kJapaneseUtf8[] =
    "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe3\x83\x95\xe3\x82\xa9\xe3\x83\xab\xe3\x83"
    "\x80";

bool HasMutf7Filters() {
  return EncodeMailboxNameMutf7(kJapaneseSjis) != CString(kJapaneseSjis);
}

CString Subject(const CMimeEntity& message) {
  CString subject;
  message.GetHeaderValue("Subject", subject);
  return subject;
}

Strings NamesOf(const CMailboxList* list) {
  Strings names;
  for (size_t i = 0; list && i < list->size(); ++i) names.push_back((*list)[i].Name.str());
  return names;
}

class Imap4Dovecot : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!DovecotFixture::IsInstalled()) return;
    m_dovecot = new DovecotFixture;
    m_dovecot->AddUser("alice", "s3cret");
    m_dovecot->AddUser("hashed", "h4shed", true);  // no CRAM-MD5 for this one
    // Every user before the start: the server reads its user file again only
    // when its time stamp changes, which two quick additions may not do.
    for (const char* user : {"imap-tree", "imap-list", "imap-moves", "imap-boxes", "imap-news",
                             "imap-cache", "imap-refresh"}) {
      m_dovecot->AddUser(user, "pw");
    }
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

  static std::string MakeMessage(const std::string& subject) {
    return "From: sender@example.com\r\nTo: someone@example.com\r\nSubject: " + subject +
           "\r\nMessage-Id: <" + subject + "@example.com>\r\n\r\nbody of " + subject +
           "\r\nA0005 OK a line that looks like a tag\r\n";
  }
  // Each test has a user of its own; messages for its inbox.
  static void AddMail(const std::string& user, const Strings& subjects) {
    for (const std::string& subject : subjects) {
      ASSERT_TRUE(m_dovecot->Deliver(user, MakeMessage(subject)));
    }
  }
  std::unique_ptr<CImap4Server> Open(const char* user, const char* mailbox = "INBOX") {
    return OpenImap(m_folders, std::make_unique<CImap4Server>("127.0.0.1", m_dovecot->ImapPort()),
                    user, "pw", mailbox);
  }

  static DovecotFixture* m_dovecot;
  Pop3UserFolders m_folders;
};

DovecotFixture* Imap4Dovecot::m_dovecot = nullptr;

TEST_F(Imap4Dovecot, Logins) {
  const struct {
    const char* name;
    int authType;
    const char* user;
    const char* password;
    int expected;
  } cases[] = {
      {"automatic", CImap4Server::kAutoAuth, "alice", "s3cret", RESULT_SUCCESS},
      {"CRAM-MD5", CImap4Server::kCramMd5Only, "alice", "s3cret", RESULT_SUCCESS},
      {"LOGIN", CImap4Server::kLoginOnly, "alice", "s3cret", RESULT_SUCCESS},
      {"CRAM-MD5 wrong password", CImap4Server::kCramMd5Only, "alice", "wrong", E_AUTHENTICATION},
      {"LOGIN wrong password", CImap4Server::kLoginOnly, "alice", "wrong", E_AUTHENTICATION},
      {"automatic falls back to LOGIN", CImap4Server::kAutoAuth, "hashed", "h4shed",
       RESULT_SUCCESS},
      {"LOGIN hashed password", CImap4Server::kLoginOnly, "hashed", "h4shed", RESULT_SUCCESS},
      // The server cannot check a digest against a hashed password, and the
      // password is never sent in clear instead.
      {"CRAM-MD5 hashed password", CImap4Server::kCramMd5Only, "hashed", "h4shed",
       E_AUTHENTICATION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CImap4Server client("127.0.0.1", m_dovecot->ImapPort());
    client.SetAuthType(c.authType);
    ASSERT_EQ(client.Connect(), RESULT_SUCCESS);
    EXPECT_EQ(client.Login(c.user, c.password), c.expected);
    EXPECT_EQ(client.IsLoggedIn(), c.expected == RESULT_SUCCESS);
    client.Disconnect();
  }
}

TEST_F(Imap4Dovecot, TheProtocolDetectingStoreTriesImap4First) {
  CAutoMailServer store("127.0.0.1", m_dovecot->ImapPort(), true, DefaultMailClientFactory());
  ASSERT_EQ(store.Connect(), RESULT_SUCCESS);
  ASSERT_EQ(store.Login("alice", "s3cret"), RESULT_SUCCESS);
  ASSERT_TRUE(store.SetUserFolders(m_folders.Root(), m_folders.Cache()));
  EXPECT_EQ(store.OpenMailbox("INBOX"), RESULT_SUCCESS);
  EXPECT_TRUE(store.GetMailboxTree());
  store.EndLogin();
  store.Disconnect();
}

TEST_F(Imap4Dovecot, MailboxTree) {
  ASSERT_TRUE(m_dovecot->CreateMailbox("imap-tree", "Work/Sub"));
  ASSERT_TRUE(m_dovecot->CreateMailbox("imap-tree", kJapaneseUtf8));
  auto client = Open("imap-tree", nullptr);
  Strings names = NamesOf(client->GetMailboxTree().get());
  // "Work" itself is no mailbox there, only the parent of one.
  for (const char* name : {"INBOX", "Work/Sub"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
  if (HasMutf7Filters()) {
    EXPECT_NE(std::find(names.begin(), names.end(), kJapaneseSjis), names.end());
    EXPECT_EQ(client->OpenMailbox(kJapaneseSjis), RESULT_SUCCESS);
  }
  EXPECT_EQ(client->OpenMailbox("Work/Sub"), RESULT_SUCCESS);
  EXPECT_EQ(client->OpenMailbox("No/Such"), E_NOMAILBOX);
}

// A mailbox's cache folder is made once the server has selected it; one the
// server does not have leaves no empty folder behind.
TEST_F(Imap4Dovecot, OnlyASelectedMailboxGetsACacheFolder) {
  ASSERT_TRUE(m_dovecot->CreateMailbox("imap-cache", "Work/Sub"));
  auto client = Open("imap-cache", nullptr);
  std::string cache = client->GetServerCache().GetFolders().storeRoot.GetPath().str();
  std::replace(cache.begin(), cache.end(), '\\', '/');
  const struct {
    const char* name;
    int result;
    const char* folder;  // relative to the store's cache folder
    bool made;
  } cases[] = {
      {"Work/Sub", RESULT_SUCCESS, "Work/Sub", true},
      {"No/Such", E_NOMAILBOX, "No", false},
      {"Missing", E_NOMAILBOX, "Missing", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(client->OpenMailbox(c.name), c.result);
    EXPECT_EQ(std::filesystem::is_directory(cache + "/" + c.folder), c.made);
  }
}

TEST_F(Imap4Dovecot, MessageListAndMessages) {
  AddMail("imap-list", {"first", "second"});
  auto client = Open("imap-list");
  std::unique_ptr<CMessageList> list = client->GetMessageList();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->GetCount(), 2);
  EXPECT_EQ(KeysOf(list.get()), (Strings{"1", "2"}));
  for (int i = 0; i < 2; ++i) {
    CMimeEntity& entry = *list->GetAt(i);
    EXPECT_EQ(Subject(entry), i ? "second" : "first");
    EXPECT_EQ(entry.GetSize(), int(MakeMessage(i ? "second" : "first").size()));
    EXPECT_EQ(entry.GetReadStatus(), 0);
  }

  std::unique_ptr<CMimeEntity> message = client->GetMessage("2", "2");
  ASSERT_TRUE(message);
  EXPECT_EQ(Subject(*message), "second");
  list = client->GetMessageList();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->GetAt(0)->GetReadStatus(), 0);
  EXPECT_EQ(list->GetAt(1)->GetReadStatus(), 1);

  // Gone from the server, still shown: the second time it comes from the cache.
  ASSERT_TRUE(m_dovecot->ExpungeAll("imap-list"));
  message = client->GetMessage("2", "2");
  ASSERT_TRUE(message);
  EXPECT_EQ(Subject(*message), "second");
  EXPECT_FALSE(client->GetMessage("1", "1"));
}

TEST_F(Imap4Dovecot, DeleteToTrashCopyAndMove) {
  AddMail("imap-moves", {"one", "two", "three"});
  auto client = Open("imap-moves");
  ASSERT_TRUE(client->GetMessage("1", "1"));
  EXPECT_TRUE(client->DeleteMessage("1", "1"));
  EXPECT_EQ(m_dovecot->MessageCount("imap-moves", "trash"), 1);
  EXPECT_FALSE(std::filesystem::exists(m_folders.CacheFolder("INBOX") + "/1.mbc"));
  EXPECT_TRUE(client->CopyMessage("2", "2", "Work", false));
  EXPECT_TRUE(client->CopyMessage("3", "3", "Archive", true));
  EXPECT_EQ(m_dovecot->MessageCount("imap-moves", "INBOX"), 1);
  EXPECT_EQ(m_dovecot->MessageCount("imap-moves", "Work"), 1);
  EXPECT_EQ(m_dovecot->MessageCount("imap-moves", "Archive"), 1);

  // In the trash a deletion is final.
  ASSERT_EQ(client->OpenMailbox("trash"), RESULT_SUCCESS);
  std::unique_ptr<CMessageList> trash = client->GetMessageList();
  ASSERT_TRUE(trash);
  EXPECT_TRUE(client->DeleteMessage("1", GetMessageKey(*trash->GetAt(0))));
  EXPECT_EQ(m_dovecot->MessageCount("imap-moves", "trash"), 0);
}

TEST_F(Imap4Dovecot, MailboxChanges) {
  auto client = Open("imap-boxes", nullptr);
  EXPECT_TRUE(client->MakeMailbox("Projects/2026"));
  EXPECT_FALSE(client->MakeMailbox("Projects/2026"));
  EXPECT_TRUE(client->ChangeMailboxName("Projects/2026", "Projects/2027"));
  EXPECT_EQ(m_dovecot->MessageCount("imap-boxes", "Projects/2026"), -1);
  ASSERT_TRUE(m_dovecot->Deliver("imap-boxes", MakeMessage("kept"), "Projects/2027"));
  EXPECT_FALSE(client->DeleteMailbox("Projects/2027"));
  EXPECT_EQ(m_dovecot->MessageCount("imap-boxes", "Projects/2027"), 1);

  EXPECT_TRUE(client->EmptyMailbox("Projects/2027"));
  EXPECT_EQ(m_dovecot->MessageCount("imap-boxes", "Projects/2027"), 0);
  EXPECT_TRUE(client->EmptyMailbox("Projects/2027"));
  EXPECT_TRUE(client->DeleteMailbox("Projects/2027"));
  EXPECT_EQ(m_dovecot->MessageCount("imap-boxes", "Projects/2027"), -1);
}

// Each listing is a new session that trusts the list the last one saved:
// new mail joins it, messages another client expunged or moved leave it,
// and a mailbox made anew (another UIDVALIDITY) is listed from scratch.
TEST_F(Imap4Dovecot, RefreshedListsFollowTheServer) {
  const char kUser[] = "imap-refresh";
  ASSERT_TRUE(m_dovecot->CreateMailbox(kUser, "Lists"));
  ASSERT_TRUE(m_dovecot->CreateMailbox(kUser, "Elsewhere"));
  auto deliver = [&](const Strings& subjects) {
    for (const std::string& subject : subjects) {
      ASSERT_TRUE(m_dovecot->Deliver(kUser, MakeMessage(subject), "Lists"));
    }
  };
  auto listing = [&]() {
    Strings rows;
    auto client = Open(kUser, "Lists");
    std::unique_ptr<CMessageList> list = client->GetMessageList();
    for (int i = 0; list && i < list->GetCount(); ++i) {
      const CMimeEntity& entry = *list->GetAt(i);
      rows.push_back(std::to_string(entry.GetSequenceNumber()) + " " + GetMessageKey(entry).str() +
                     " " + Subject(entry).str());
    }
    EndSession(*client);
    return rows;
  };
  deliver({"a", "b", "c"});
  EXPECT_EQ(listing(), (Strings{"1 1 a", "2 2 b", "3 3 c"}));

  deliver({"d"});
  EXPECT_EQ(listing(), (Strings{"1 1 a", "2 2 b", "3 3 c", "4 4 d"}));

  ASSERT_TRUE(m_dovecot->ExpungeUid(kUser, "Lists", 2));
  ASSERT_TRUE(m_dovecot->MoveUid(kUser, "Lists", "Elsewhere", 3));
  EXPECT_EQ(listing(), (Strings{"1 1 a", "2 4 d"}));

  // Gone and new in one listing.
  ASSERT_TRUE(m_dovecot->ExpungeUid(kUser, "Lists", 1));
  deliver({"e"});
  EXPECT_EQ(listing(), (Strings{"1 4 d", "2 5 e"}));

  // The same UIDs again, of other messages.
  ASSERT_TRUE(m_dovecot->DeleteMailbox(kUser, "Lists"));
  ASSERT_TRUE(m_dovecot->CreateMailbox(kUser, "Lists"));
  deliver({"x", "y"});
  EXPECT_EQ(listing(), (Strings{"1 1 x", "2 2 y"}));
}

TEST_F(Imap4Dovecot, NewMailCount) {
  AddMail("imap-news", {"a", "b"});
  auto client = Open("imap-news");
  EXPECT_EQ(client->CountNewMessages(), 2);
  ASSERT_TRUE(client->GetMessageList());
  EXPECT_EQ(client->CountNewMessages(), 0);
  ASSERT_TRUE(m_dovecot->Deliver("imap-news", MakeMessage("c")));
  ASSERT_TRUE(m_dovecot->Deliver("imap-news", MakeMessage("d")));
  // A new session, as every request has.
  client = Open("imap-news");
  EXPECT_EQ(client->CountNewMessages(), 2);
}

}  // namespace
