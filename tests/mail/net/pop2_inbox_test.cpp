// The POP2 inbox mirror against a scripted server: the exact dialogue, what
// is kept and deleted on the server, and that a message is never lost when
// the connection breaks between a message and its acknowledgement.
#include <gtest/gtest.h>

#include <filesystem>

#include "mail/net/pop2_server.h"
#include "tests/mail/net/pop3_test_support.h"
#include "tests/support/fake_pop2_server.h"

namespace {

using Strings = std::vector<std::string>;

// Builds a test message with the given subject and a two-line body; an empty id leaves out the
// Message-Id header, which is how the keep-on-server test gets a message that must be filed under
// a name of its own.
std::string Message(const std::string& id, const std::string& subject) {
  Strings lines = {"From: sender@example.com", "Subject: " + subject};
  if (!id.empty()) lines.push_back("Message-Id: <" + id + ">");
  lines.insert(lines.end(), {"", "body of " + subject, "last"});
  return MakePop2Message(lines);
}

CString Subject(const CMimeEntity& message) {
  CString subject;
  message.GetHeaderValue("Subject", subject);
  return subject;
}

// Each test shares one fake server and one set of user folders across its sessions, so a later
// listing sees the mirror an earlier one left behind.
class Pop2Inbox : public ::testing::Test {
 protected:
  // The keep-on-server flag decides the acknowledgement: false answers ACKD (delete) once a
  // message is saved, true answers ACKS (keep).
  std::unique_ptr<CPop2Server> Open(bool keepOnServer) {
    return m_folders.Open(
        std::make_unique<CPop2Server>("127.0.0.1", m_server.Port(), keepOnServer));
  }
  // One request: log in, list the inbox, end the session.
  Strings ListOnce(bool keepOnServer) {
    auto client = Open(keepOnServer);
    std::unique_ptr<CMessageList> list = client->GetMessageList();
    // The session ends before the keys are read, so the server's command log already ends in QUIT
    // when the caller checks it.
    EndSession(*client);
    return KeysOf(list.get());
  }

  Pop3UserFolders m_folders;
  // Built with default options; the tests that need a dropped connection or other announced sizes
  // change them with SetOptions.
  FakePop2Server m_server{FakePop2Server::Options()};
};

TEST_F(Pop2Inbox, ReadsSavesAndThenDeletesEachMessage) {
  m_server.AddMessage(Message("one@x", "one"));
  m_server.AddMessage(Message("two@x", "two"));
  EXPECT_EQ(ListOnce(false), (Strings{"one@x", "two@x"}));
  // The order is fixed: one HELO, then READ n, RETR and the acknowledgement for each message in
  // turn, then QUIT.
  EXPECT_EQ(m_server.Commands(), (Strings{"HELO alice secret", "READ 1", "RETR", "ACKD", "READ 2",
                                          "RETR", "ACKD", "QUIT"}));
  EXPECT_TRUE(m_server.Remaining().empty());
  EXPECT_TRUE(m_folders.HasMessageFile("inbox", "one@x"));
  EXPECT_TRUE(m_folders.HasMessageFile("inbox", "two@x"));

  // The mirror stands without the server's copies; new mail is added to it.
  m_server.AddMessage(Message("three@x", "three"));
  // one and two come from the local mirror, since the server no longer holds them; three is taken
  // in fresh.
  EXPECT_EQ(ListOnce(false), (Strings{"one@x", "two@x", "three@x"}));
}

TEST_F(Pop2Inbox, KeepOnServerAcknowledgesWithoutDeletingAndTakesInOnlyNewIds) {
  m_server.AddMessage(Message("one@x", "one"));
  m_server.AddMessage(Message("", "no id"));
  const Strings first = ListOnce(true);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0], "one@x");
  // A message without a Message-Id is kept under a name of its own.
  EXPECT_EQ(first[1].rfind("pop2-", 0), 0u) << first[1];
  EXPECT_TRUE(m_folders.HasMessageFile("inbox", first[1]));
  EXPECT_EQ(m_server.Commands(), (Strings{"HELO alice secret", "READ 1", "RETR", "ACKS", "READ 2",
                                          "RETR", "ACKS", "QUIT"}));
  EXPECT_EQ(m_server.Remaining().size(), 2u);

  // Both are recognised again, the one without an id too.
  m_server.AddMessage(Message("three@x", "three"));
  Strings expected = first;
  expected.push_back("three@x");
  // The second listing must repeat the first keys exactly, so the id-less message maps to the same
  // generated key instead of a new one.
  EXPECT_EQ(ListOnce(true), expected);
  EXPECT_EQ(m_server.Remaining().size(), 3u);
}

// The second copy shares a Message-Id with one already saved, so it is answered with ACKS and
// stays, and the listing shows one key.
TEST_F(Pop2Inbox, ADuplicateIdIsAcknowledgedWithoutDeletion) {
  m_server.AddMessage(Message("same@x", "first"));
  m_server.AddMessage(Message("same@x", "second copy"));
  EXPECT_EQ(ListOnce(false), (Strings{"same@x"}));
  EXPECT_EQ(m_server.Commands(), (Strings{"HELO alice secret", "READ 1", "RETR", "ACKD", "READ 2",
                                          "RETR", "ACKS", "QUIT"}));
  // Comparing the full text proves it was the first copy that was deleted and the second that
  // stayed.
  EXPECT_EQ(m_server.Remaining(), (Strings{Message("same@x", "second copy")}));
}

TEST_F(Pop2Inbox, AMessageThatCannotBeSavedStaysOnTheServer) {
  m_server.AddMessage(Message("one@x", "one"));
  m_server.AddMessage(Message("two@x", "two"));
  auto client = Open(false);
  // A folder where the message's file would go: its save fails.
  std::filesystem::create_directories(m_folders.MailFolder("inbox") + "/one@x.mbc");
  // one@x cannot be written, so it is missing from the list and is answered with ACKS, while two@x
  // is still saved and deleted.
  EXPECT_EQ(KeysOf(client->GetMessageList().get()), (Strings{"two@x"}));
  EndSession(*client);
  EXPECT_EQ(m_server.Commands(), (Strings{"HELO alice secret", "READ 1", "RETR", "ACKS", "READ 2",
                                          "RETR", "ACKD", "QUIT"}));
  EXPECT_EQ(m_server.Remaining(), (Strings{Message("one@x", "one")}));
}

// The server goes away after sending a message: what was read is kept here
// or stays on the server, and the next listing neither loses nor doubles it.
TEST_F(Pop2Inbox, ABrokenConnectionLosesNothing) {
  // An empty announcedSize keeps the fake's own size; "9999" announces more bytes than are sent,
  // so the connection breaks inside the message. firstList is what the first listing keeps.
  struct Case {
    const char* name;
    std::string announcedSize;
    Strings firstList;
  } cases[] = {
      {"before the acknowledgement", "", {"one@x"}},
      {"in the middle of the message", "9999", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pop3UserFolders folders;
    FakePop2Server server({});
    server.AddMessage(Message("one@x", "one"));
    server.AddMessage(Message("two@x", "two"));
    FakePop2Server::Options dropping;
    // The server drops the connection after sending the first message.
    dropping.dropAfterMessage = 1;
    dropping.announcedSize = c.announcedSize;
    server.SetOptions(dropping);
    {
      auto client = folders.Open(std::make_unique<CPop2Server>("127.0.0.1", server.Port(), FALSE));
      EXPECT_EQ(KeysOf(client->GetMessageList().get()), c.firstList);
      EndSession(*client);
    }
    // No acknowledgement and no QUIT arrived, so the server deleted nothing.
    EXPECT_EQ(server.Commands(), (Strings{"HELO alice secret", "READ 1", "RETR"}));
    EXPECT_EQ(server.Remaining().size(), 2u);

    server.SetOptions({});
    auto client = folders.Open(std::make_unique<CPop2Server>("127.0.0.1", server.Port(), FALSE));
    // With the connection whole again, each message appears exactly once, whether one@x was
    // already in the mirror (first case) or is fetched again (second case).
    EXPECT_EQ(KeysOf(client->GetMessageList().get()), (Strings{"one@x", "two@x"}));
    EndSession(*client);
  }
}

// In each case, whatever the client does not list stays on the server. Bare line feeds with the
// fake's own size must still be saved and deleted with ACKD. An announced size of 4294967296 or 0
// makes the client skip RETR and go straight to QUIT.
TEST_F(Pop2Inbox, TheReadCountsTheBytesReceived) {
  struct Case {
    const char* name;
    std::string text;
    std::string announced;
    Strings keys;
    Strings commands;
  } cases[] = {
      {"bare line feeds",
       "From: a@x\nSubject: bare\nMessage-Id: <bare@x>\n\nline one\nline two\n",
       "",
       {"bare@x"},
       {"HELO alice secret", "READ 1", "RETR", "ACKD", "QUIT"}},
      // Not believed: nothing is allocated or read, and the message stays.
      {"four gigabytes announced",
       Message("big@x", "big"),
       "4294967296",
       {},
       {"HELO alice secret", "READ 1", "QUIT"}},
      {"nothing announced",
       Message("none@x", "none"),
       "0",
       {},
       {"HELO alice secret", "READ 1", "QUIT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pop3UserFolders folders;
    FakePop2Server::Options options;
    options.announcedSize = c.announced;
    FakePop2Server server(options);
    server.AddMessage(c.text);
    auto client = folders.Open(std::make_unique<CPop2Server>("127.0.0.1", server.Port(), FALSE));
    std::unique_ptr<CMessageList> list = client->GetMessageList();
    EXPECT_EQ(KeysOf(list.get()), c.keys);
    EndSession(*client);
    EXPECT_EQ(server.Commands(), c.commands);
    // An unlisted message was never acknowledged, so one remains; a listed one was deleted with
    // ACKD.
    EXPECT_EQ(server.Remaining().size(), c.keys.empty() ? 1u : 0u);
  }
}

TEST_F(Pop2Inbox, ShowsAMessageAndDeletesItOnTheServerToo) {
  m_server.AddMessage(Message("one@x", "one"));
  m_server.AddMessage(Message("two@x", "two"));
  // Keeping on the server, this listing saves both locally and leaves both on the server for the
  // deletion below.
  ASSERT_EQ(ListOnce(true).size(), 2u);
  m_server.ClearCommands();

  auto client = Open(true);
  ASSERT_TRUE(client->GetMessageList());
  std::unique_ptr<CMimeEntity> shown = client->GetMessage("2", "two@x");
  ASSERT_TRUE(shown);
  EXPECT_EQ(Subject(*shown), "two");
  // Cleared again so that only the commands sent by DeleteMessage are checked.
  m_server.ClearCommands();
  EXPECT_TRUE(client->DeleteMessage("2", "two@x"));
  // The walk keeps what does not match and deletes the one that does.
  EXPECT_EQ(m_server.Commands(), (Strings{"READ 1", "RETR", "ACKS", "READ 2", "RETR", "ACKD"}));
  EXPECT_EQ(m_server.Remaining(), (Strings{Message("one@x", "one")}));
  EXPECT_FALSE(m_folders.HasMessageFile("inbox", "two@x"));

  // Moving out of the inbox removes the message from the server as well.
  ASSERT_TRUE(client->MakeMailbox("saved"));
  // TRUE makes this a move, and after the session the server holds nothing, so moving one@x
  // deleted it there as well.
  EXPECT_TRUE(client->CopyMessage("1", "one@x", "saved", TRUE));
  EndSession(*client);
  EXPECT_TRUE(m_server.Remaining().empty());
}

// Either the server refuses ACKD, or the connection breaks after the first message before two@x is
// reached; in both cases DeleteMessage fails and both messages stay.
TEST_F(Pop2Inbox, ADeletionTheServerDoesNotCompleteIsAFailure) {
  struct Case {
    const char* name;
    FakePop2Server::Options options;
  } cases[] = {
      {"ACKD refused",
       [] {
         FakePop2Server::Options o;
         o.refuseAckd = true;
         return o;
       }()},
      {"connection broken before the message",
       [] {
         FakePop2Server::Options o;
         o.dropAfterMessage = 1;
         return o;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pop3UserFolders folders;
    FakePop2Server server({});
    server.AddMessage(Message("one@x", "one"));
    server.AddMessage(Message("two@x", "two"));
    auto client = folders.Open(std::make_unique<CPop2Server>("127.0.0.1", server.Port(), TRUE));
    // The first session, keeping on the server, mirrors both messages so the second has two@x to
    // delete.
    ASSERT_EQ(KeysOf(client->GetMessageList().get()), (Strings{"one@x", "two@x"}));
    EndSession(*client);

    // The failing options apply only to the deleting session.
    server.SetOptions(c.options);
    client = folders.Open(std::make_unique<CPop2Server>("127.0.0.1", server.Port(), TRUE));
    EXPECT_FALSE(client->DeleteMessage("2", "two@x"));
    EndSession(*client);
    EXPECT_EQ(server.Remaining().size(), 2u);
  }
}

TEST_F(Pop2Inbox, CountsNewMessagesWithoutDeletingAny) {
  m_server.AddMessage(Message("one@x", "one"));
  {
    auto client = Open(false);
    EXPECT_EQ(client->CountNewMessages(), 1);
    EndSession(*client);
  }
  EXPECT_EQ(m_server.Remaining().size(), 1u);
  // This listing records one@x, so it no longer counts as new below.
  ASSERT_EQ(ListOnce(true).size(), 1u);
  m_server.AddMessage(Message("two@x", "two"));
  auto client = Open(false);
  EXPECT_EQ(client->CountNewMessages(), 1) << "one@x is listed already";
  EXPECT_EQ(client->OpenMailbox("other"), RESULT_SUCCESS);
  // Switching to another mailbox gives zero without the server's count mattering.
  EXPECT_EQ(client->CountNewMessages(), 0) << "only the inbox counts";
  EndSession(*client);
  EXPECT_EQ(m_server.Remaining().size(), 2u);
  EXPECT_EQ(m_server.Commands().back(), "QUIT");
}

// With zero messages, the count is 0, the list is null, and only HELO and QUIT are sent.
TEST_F(Pop2Inbox, AnEmptyServerIsNeverAskedForMessages) {
  auto client = Open(false);
  EXPECT_EQ(client->GetMessageCount(), 0);
  EXPECT_FALSE(client->GetMessageList());
  EXPECT_EQ(client->CountNewMessages(), 0);
  EndSession(*client);
  EXPECT_EQ(m_server.Commands(), (Strings{"HELO alice secret", "QUIT"}));
}

}  // namespace
