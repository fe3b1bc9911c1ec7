// The POP3 inbox mirror against a scripted server: what is fetched, what is
// kept, and that nothing is deleted on the server before it is saved here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "mail/store/local_mail_store.h"
#include "tests/mail/net/pop3_test_support.h"
#include "tests/support/fake_pop3_server.h"

namespace {

using Strings = std::vector<std::string>;

std::string Message(const std::string& id, const std::string& subject) {
  Strings lines = {"From: sender@example.com", "Subject: " + subject};
  if (!id.empty()) lines.push_back("Message-Id: <" + id + ">");
  lines.insert(lines.end(), {"", "first body line", ".a line that begins with a dot", "last"});
  return MakeMessageText(lines);
}

CString Subject(const CMimeEntity& message) {
  CString subject;
  message.GetHeaderValue("Subject", subject);
  return subject;
}

// Position of the first command, or -1.
int IndexOf(const Strings& commands, const std::string& command) {
  auto it = std::find(commands.begin(), commands.end(), command);
  return it == commands.end() ? -1 : int(it - commands.begin());
}

class Pop3Inbox : public ::testing::Test {
 protected:
  // One request: log in, list the inbox, end the session.
  Strings ListOnce(FakePop3Server& server, bool keepOnServer) {
    auto client = m_folders.OpenPop3(server.Port(), keepOnServer);
    std::unique_ptr<CMessageList> list = client->GetMessageList();
    EndSession(*client);
    return KeysOf(list.get());
  }

  Pop3UserFolders m_folders;
};

TEST_F(Pop3Inbox, TakesInEveryMessageThenDeletesThemOnTheServer) {
  FakePop3Server server({});
  server.AddMessage("u1", Message("one@x", "one"));
  server.AddMessage("u2", Message("two@x", "two"));
  EXPECT_EQ(ListOnce(server, FALSE), (Strings{"u1", "u2"}));
  EXPECT_TRUE(m_folders.HasMessageFile("inbox", "u1"));
  EXPECT_TRUE(m_folders.HasMessageFile("inbox", "u2"));
  EXPECT_TRUE(std::filesystem::exists(m_folders.MailFolder("inbox") + "/$_mail_$.dat"));
  EXPECT_TRUE(std::filesystem::exists(m_folders.CacheFolder("inbox") + "/$_list_$.dat"));
  // Both messages were saved before the first deletion went out.
  const Strings commands = server.Commands();
  EXPECT_LT(IndexOf(commands, "RETR 2"), IndexOf(commands, "DELE 1"));
  EXPECT_TRUE(server.Remaining().empty());

  // The next listing keeps what is here and adds what came since.
  server.AddMessage("u3", Message("three@x", "three"));
  EXPECT_EQ(ListOnce(server, FALSE), (Strings{"u1", "u2", "u3"}));
}

// The session ended in two halves: QUIT goes once, ahead of the rest, its
// answer is what Quit reads, and the deletions it commits take effect.
TEST_F(Pop3Inbox, AQuitSentAheadIsAnsweredAndCommitsTheDeletions) {
  FakePop3Server server({});
  server.AddMessage("u1", Message("one@x", "one"));
  auto client = m_folders.OpenPop3(server.Port(), FALSE);
  EXPECT_EQ(KeysOf(client->GetMessageList().get()), Strings{"u1"});
  client->BeginDisconnect();
  client->BeginDisconnect();
  // The server has it before Quit is called.
  for (int waited = 0; waited < 2000 && server.CountCommands("QUIT") == 0; waited += 10) {
    usleep(10000);
  }
  EXPECT_EQ(server.CountCommands("QUIT"), 1);
  EXPECT_TRUE(client->Quit());
  EXPECT_EQ(client->Disconnect(), RESULT_SUCCESS);
  server.Stop();
  EXPECT_EQ(server.CountCommands("QUIT"), 1);
  EXPECT_EQ(server.Commands().back(), "QUIT");
  EXPECT_TRUE(server.Remaining().empty());
}

TEST_F(Pop3Inbox, KeptMessagesAreRecognisedByIdBeforeAnythingIsFetched) {
  FakePop3Server server({});
  server.AddMessage("u1", Message("one@x", "one"));
  server.AddMessage("u2", Message("two@x", "two"));
  EXPECT_EQ(ListOnce(server, TRUE), (Strings{"u1", "u2"}));
  EXPECT_EQ(server.CountCommands("DELE"), 0);

  server.AddMessage("u3", Message("three@x", "three"));
  const size_t before = server.Commands().size();
  EXPECT_EQ(ListOnce(server, TRUE), (Strings{"u1", "u2", "u3"}));
  const Strings all = server.Commands();
  const Strings second(all.begin() + long(before), all.end());
  // Its RETR alone gives both the file and the list entry.
  EXPECT_EQ(IndexOf(second, "TOP 3 1"), -1);
  EXPECT_EQ(std::count(second.begin(), second.end(), "RETR 3"), 1);
  EXPECT_EQ(IndexOf(second, "RETR 1"), -1);
  EXPECT_EQ(IndexOf(second, "TOP 1 1"), -1);
  EXPECT_EQ(server.Remaining().size(), 3u);
}

// With ids from UIDL the new messages cost one LIST and a RETR each, sent a
// window at a time where the server pipelines; a connection lost among them
// keeps what arrived whole and deletes nothing. A later listing with nothing
// new asks for nothing more than the ids.
TEST_F(Pop3Inbox, NewMessagesAreOneRetrEachPipelinedWhereOffered) {
  struct Case {
    const char* name;
    bool capa;
    bool pipelining;
    int dropAfterRetr;
    Strings listed;
    Strings remaining;
    int inFlight;  // the most commands the server had unanswered
  };
  const Strings all = {"u1", "u2", "u3"};
  const Case cases[] = {
      {"no CAPA", false, false, 0, all, {}, 1},
      {"CAPA without PIPELINING", true, false, 0, all, {}, 1},
      {"PIPELINING", true, true, 0, all, {}, 3},
      {"PIPELINING, lost after the second message", true, true, 2, {"u1", "u2"}, all, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pop3UserFolders folders;
    FakePop3Server::Options options;
    options.capa = c.capa;
    options.pipelining = c.pipelining;
    options.dropAfterRetr = c.dropAfterRetr;
    FakePop3Server server(options);
    const Strings subjects = {"one", "two", "three"};
    Strings texts;
    for (size_t i = 0; i < all.size(); ++i) {
      texts.push_back(Message(all[i] + "@x", subjects[i]));
      server.AddMessage(all[i], texts[i]);
    }
    auto client = folders.OpenPop3(server.Port(), false);
    std::unique_ptr<CMessageList> list = client->GetMessageList();
    EndSession(*client);
    ASSERT_EQ(KeysOf(list.get()), c.listed);
    for (int i = 0; i < list->GetCount(); ++i) {
      const CMimeEntity& entry = *list->GetAt(i);
      EXPECT_EQ(Subject(entry), subjects[size_t(i)]);
      EXPECT_EQ(size_t(entry.GetSize()), texts[size_t(i)].size());
      EXPECT_TRUE(folders.HasMessageFile("inbox", all[size_t(i)]));
    }
    EXPECT_EQ(server.Remaining(), c.remaining);
    const Strings commands = server.Commands();
    EXPECT_EQ(server.CountCommands("TOP"), 0);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "LIST"), 1);  // no LIST n
    EXPECT_EQ(server.CountCommands("LIST"), 1);
    for (const std::string& key : all) {
      const std::string retr = "RETR " + key.substr(1);
      const long sent = std::count(commands.begin(), commands.end(), retr);
      // A RETR sent after the connection was lost may never have been read.
      const bool listed = std::count(c.listed.begin(), c.listed.end(), key) > 0;
      EXPECT_EQ(sent, listed ? 1 : sent) << retr;
      EXPECT_LE(sent, 1) << retr;
      const int dele = IndexOf(commands, "DELE " + key.substr(1));
      if (dele >= 0) {
        EXPECT_GT(dele, IndexOf(commands, "RETR 3"));
      }
    }
    EXPECT_EQ(server.MostCommandsInFlight(), c.inFlight);
    if (c.dropAfterRetr) continue;

    server.AddMessage("u4", Message("u4@x", "four"));
    auto next = folders.OpenPop3(server.Port(), false);
    const size_t before = server.Commands().size();
    std::unique_ptr<CMessageList> again = next->GetMessageList();
    EndSession(*next);
    EXPECT_EQ(KeysOf(again.get()), (Strings{"u1", "u2", "u3", "u4"}));
    const Strings second = server.Commands();
    const Strings after(second.begin() + long(before), second.end());
    // One new message: nothing to pipeline, so CAPA is not asked.
    EXPECT_EQ(after, (Strings{"STAT", "UIDL", "LIST", "RETR 4", "DELE 4", "QUIT"}));

    auto idle = folders.OpenPop3(server.Port(), false);
    const size_t idleStart = server.Commands().size();
    EXPECT_EQ(KeysOf(idle->GetMessageList().get()), (Strings{"u1", "u2", "u3", "u4"}));
    EndSession(*idle);
    const Strings third = server.Commands();
    const Strings quiet(third.begin() + long(idleStart), third.end());
    EXPECT_EQ(quiet, (Strings{"STAT", "UIDL", "QUIT"}));
  }
}

// More new messages than the window: it is topped up as answers come, and
// the server never holds more unanswered commands than it; every message is
// taken in once, in order, and all are saved before the first DELE.
TEST_F(Pop3Inbox, ALongListingIsSentAWindowAtATime) {
  Pop3UserFolders folders;
  FakePop3Server::Options options;
  options.pipelining = true;
  FakePop3Server server(options);
  const int count = 40;
  Strings keys;
  for (int n = 1; n <= count; ++n) {
    keys.push_back("u" + std::to_string(n));
    server.AddMessage(keys.back(), Message(keys.back() + "@x", "m" + std::to_string(n)));
  }
  auto client = folders.OpenPop3(server.Port(), false);
  std::unique_ptr<CMessageList> list = client->GetMessageList();
  EndSession(*client);
  EXPECT_EQ(KeysOf(list.get()), keys);
  EXPECT_EQ(server.CountCommands("RETR"), count);
  EXPECT_GT(server.MostCommandsInFlight(), 1);
  EXPECT_LE(server.MostCommandsInFlight(), 16);
  const Strings commands = server.Commands();
  EXPECT_GT(IndexOf(commands, "DELE 1"), IndexOf(commands, "RETR " + std::to_string(count)));
  EXPECT_TRUE(server.Remaining().empty());
}

TEST_F(Pop3Inbox, WithoutUidlMessagesAreKnownByMessageId) {
  FakePop3Server::Options options;
  options.uidl = false;
  FakePop3Server server(options);
  server.AddMessage("s1", Message("one@x", "one"));
  server.AddMessage("s2", Message("two@x", "two"));
  server.AddMessage("s3", Message("", "no id"));  // cannot be told apart: left alone
  EXPECT_EQ(ListOnce(server, TRUE), (Strings{"one@x", "two@x"}));
  EXPECT_EQ(server.CountCommands("TOP"), 3);
  EXPECT_EQ(server.CountCommands("RETR"), 3);  // the one without id, to look for it

  // Nothing is new the second time.
  EXPECT_EQ(ListOnce(server, TRUE), (Strings{"one@x", "two@x"}));
  EXPECT_EQ(server.CountCommands("RETR"), 4);
  EXPECT_EQ(server.Remaining().size(), 3u);
}

TEST_F(Pop3Inbox, WithoutUidlOrTopEachNewMessageIsFetchedTwice) {
  FakePop3Server::Options options;
  options.uidl = false;
  options.top = false;
  FakePop3Server server(options);
  server.AddMessage("s1", Message("one@x", "one"));
  server.AddMessage("s2", Message("two@x", "two"));
  EXPECT_EQ(ListOnce(server, FALSE), (Strings{"one@x", "two@x"}));
  const Strings commands = server.Commands();
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "RETR 1"), 2);
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "RETR 2"), 2);
  EXPECT_GT(IndexOf(commands, "DELE 1"), IndexOf(commands, "RETR 2"));
  EXPECT_TRUE(server.Remaining().empty());
}

TEST_F(Pop3Inbox, AConnectionLostMidMessageSavesAndDeletesNothing) {
  FakePop3Server::Options options;
  options.dropAfterRetr = 1;
  options.dropMidMessage = true;
  FakePop3Server server(options);
  server.AddMessage("u1", Message("one@x", "one"));
  server.AddMessage("u2", Message("two@x", "two"));
  EXPECT_TRUE(ListOnce(server, FALSE).empty());
  EXPECT_FALSE(m_folders.HasMessageFile("inbox", "u1"));
  EXPECT_EQ(server.CountCommands("DELE"), 0);
  EXPECT_EQ(server.Remaining(), (Strings{"u1", "u2"}));
}

TEST_F(Pop3Inbox, AConnectionLostAfterRetrLeavesTheServerWhole) {
  FakePop3Server::Options options;
  options.dropAfterRetr = 1;
  FakePop3Server server(options);
  server.AddMessage("u1", Message("one@x", "one"));
  server.AddMessage("u2", Message("two@x", "two"));
  // The first message arrived whole and is kept; nothing left the server.
  EXPECT_EQ(ListOnce(server, FALSE), (Strings{"u1"}));
  EXPECT_EQ(server.Remaining(), (Strings{"u1", "u2"}));

  // The next listing finishes the job without fetching the first again.
  server.Stop();
  FakePop3Server next({});
  next.AddMessage("u1", Message("one@x", "one"));
  next.AddMessage("u2", Message("two@x", "two"));
  EXPECT_EQ(ListOnce(next, FALSE), (Strings{"u1", "u2"}));
  EXPECT_EQ(next.CountCommands("RETR"), 1);
  EXPECT_TRUE(next.Remaining().empty());
}

TEST_F(Pop3Inbox, AMessageThatCannotBeSavedStaysOnTheServer) {
  FakePop3Server server({});
  const std::string tooLong(250, 'x');  // no file name can hold it
  server.AddMessage(tooLong, Message("one@x", "one"));
  server.AddMessage("u2", Message("two@x", "two"));
  EXPECT_EQ(ListOnce(server, FALSE), (Strings{"u2"}));
  EXPECT_EQ(server.Remaining(), (Strings{tooLong}));
  EXPECT_EQ(IndexOf(server.Commands(), "DELE 1"), -1);
}

TEST_F(Pop3Inbox, UniqueIdsMatchExactly) {
  FakePop3Server first({});
  first.AddMessage("abc", Message("lower@x", "lower"));
  EXPECT_EQ(ListOnce(first, TRUE), (Strings{"abc"}));
  first.Stop();

  // "ABC" is another message: not taken for the one here, and its file,
  // which would share a name on a case-blind disk, does not replace it.
  FakePop3Server second({});
  second.AddMessage("abc", Message("lower@x", "lower"));
  second.AddMessage("ABC", Message("upper@x", "upper"));
  EXPECT_EQ(ListOnce(second, FALSE), (Strings{"abc"}));
  EXPECT_EQ(second.Remaining(), (Strings{"ABC"}));
  auto client = m_folders.OpenPop3(second.Port(), true);
  std::unique_ptr<CMimeEntity> kept = client->GetMessage("1", "abc");
  ASSERT_TRUE(kept);
  EXPECT_EQ(Subject(*kept), "lower");
  EXPECT_FALSE(client->GetMessage("1", "ABC"));
}

// Case twins that arrive in one listing: the second finds the first's new
// file and stays on the server, as when the first was saved before.
TEST_F(Pop3Inbox, UniqueIdsDifferingInCaseInOneListing) {
  FakePop3Server server({});
  server.AddMessage("xyz", Message("lower@x", "lower"));
  server.AddMessage("XYZ", Message("upper@x", "upper"));
  server.AddMessage("u3", Message("three@x", "three"));
  EXPECT_EQ(ListOnce(server, FALSE), (Strings{"xyz", "u3"}));
  EXPECT_EQ(server.Remaining(), (Strings{"XYZ"}));
  auto client = m_folders.OpenPop3(server.Port(), true);
  std::unique_ptr<CMimeEntity> kept = client->GetMessage("1", "xyz");
  ASSERT_TRUE(kept);
  EXPECT_EQ(Subject(*kept), "lower");
}

TEST_F(Pop3Inbox, IdsThatAreNoFileNamesKeepTheirOwnMessages) {
  FakePop3Server server({});
  server.AddMessage("a/b", Message("one@x", "slash"));
  server.AddMessage("a%2Fb", Message("two@x", "percent"));
  server.AddMessage("..", Message("three@x", "dots"));
  const Strings keys = ListOnce(server, true);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_NE(keys[0], keys[1]);
  for (const std::string& key : keys) EXPECT_TRUE(m_folders.HasMessageFile("inbox", key)) << key;

  // Deleting one reaches exactly its own message on the server.
  auto client = m_folders.OpenPop3(server.Port(), true);
  std::unique_ptr<CMimeEntity> second = client->GetMessage("2", keys[1].c_str());
  ASSERT_TRUE(second);
  EXPECT_EQ(Subject(*second), "percent");
  EXPECT_TRUE(client->DeleteMessage("2", keys[1].c_str()));
  EndSession(*client);
  EXPECT_EQ(server.Remaining(), (Strings{"a/b", ".."}));
}

// Two messages under one key: each is taken in as itself, and none leaves
// the server whose own bytes are not in the inbox.
TEST_F(Pop3Inbox, MessagesSharingAKeyAreEachSavedBeforeDeletion) {
  struct Case {
    const char* name;
    bool uidl;
    const char* firstId;  // uid and Message-Id of each
    const char* secondId;
  };
  const Case cases[] = {
      {"one UIDL", true, "same", "same"},
      {"one Message-Id without UIDL", false, "same@x", "same@x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pop3UserFolders folders;
    FakePop3Server::Options options;
    options.uidl = c.uidl;
    FakePop3Server server(options);
    const Strings texts = {Message(c.firstId, "first"), Message(c.secondId, "second")};
    server.AddMessage(c.firstId, texts[0]);
    server.AddMessage(c.secondId, texts[1]);
    for (int pass = 0; pass < 2; ++pass) {
      auto client = folders.OpenPop3(server.Port(), false);
      std::unique_ptr<CMessageList> list = client->GetMessageList();
      EndSession(*client);
      Strings saved;
      const Strings keys = KeysOf(list.get());
      for (size_t i = 0; i < keys.size(); ++i) {
        auto reader = folders.OpenPop3(server.Port(), true);
        const std::string seqNo = std::to_string(i + 1);
        std::unique_ptr<CMimeEntity> message = reader->GetMessage(seqNo.c_str(), keys[i].c_str());
        ASSERT_TRUE(message) << keys[i];
        saved.push_back(Subject(*message).str());
      }
      std::sort(saved.begin(), saved.end());
      EXPECT_EQ(saved, (Strings{"first", "second"}));
      EXPECT_TRUE(server.RemainingTexts().empty());
    }
  }
}

TEST_F(Pop3Inbox, ShownMessagesAreCopiedToTheCacheUnderTheirOwnId) {
  FakePop3Server server({});
  server.AddMessage("u1", Message("one@x", "one"));
  server.AddMessage("u2", Message("two@x", "two"));
  auto client = m_folders.OpenPop3(server.Port(), true);
  ASSERT_TRUE(client->GetMessageList());
  std::unique_ptr<CMimeEntity> shown = client->GetMessage("1", "u1");
  ASSERT_TRUE(shown);
  EXPECT_EQ(Subject(*shown), "one");
  EXPECT_TRUE(std::filesystem::exists(m_folders.CacheFolder("inbox") + "/u1.mbc"));
  // The dot-stuffed body line came back with one dot.
  EXPECT_NE(ReadFileBytes(m_folders.CacheFolder("inbox") + "/u1.mbc").find(".a line"),
            std::string::npos);
  EXPECT_FALSE(client->GetMessage("1", "u2"));  // the first message is not u2
  EXPECT_FALSE(std::filesystem::exists(m_folders.CacheFolder("inbox") + "/u2.mbc"));
}

TEST_F(Pop3Inbox, DeletingAnInboxMessageMovesItToTrashAndOffTheServer) {
  FakePop3Server server({});
  server.AddMessage("u1", Message("one@x", "one"));
  server.AddMessage("u2", Message("two@x", "two"));
  auto client = m_folders.OpenPop3(server.Port(), true);
  ASSERT_TRUE(client->GetMessageList());
  ASSERT_TRUE(client->GetMessage("1", "u1"));
  EXPECT_TRUE(client->DeleteMessage("1", "u1"));
  EXPECT_TRUE(m_folders.HasMessageFile("trash", "u1"));
  EXPECT_FALSE(m_folders.HasMessageFile("inbox", "u1"));
  EXPECT_FALSE(std::filesystem::exists(m_folders.CacheFolder("inbox") + "/u1.mbc"));
  EXPECT_FALSE(std::filesystem::exists(m_folders.CacheFolder("inbox") + "/$_list_$.dat"));
  EndSession(*client);
  EXPECT_EQ(server.Remaining(), (Strings{"u2"}));
}

TEST_F(Pop3Inbox, MovingAnInboxMessageDeletesItOnTheServer) {
  FakePop3Server server({});
  server.AddMessage("u1", Message("one@x", "one"));
  auto client = m_folders.OpenPop3(server.Port(), true);
  ASSERT_TRUE(client->GetMessageList());
  EXPECT_TRUE(client->CopyMessage("1", "u1", "inbox", TRUE));  // onto itself: stays
  EXPECT_TRUE(client->CopyMessage("1", "u1", "saved", TRUE));
  EXPECT_TRUE(m_folders.HasMessageFile("saved", "u1"));
  EXPECT_FALSE(m_folders.HasMessageFile("inbox", "u1"));
  EndSession(*client);
  EXPECT_TRUE(server.Remaining().empty());
  EXPECT_EQ(server.CountCommands("DELE"), 1);
}

TEST_F(Pop3Inbox, CountsMessagesTheLastListingDidNotShow) {
  FakePop3Server server({});
  server.AddMessage("u1", Message("one@x", "one"));
  server.AddMessage("u2", Message("two@x", "two"));
  auto client = m_folders.OpenPop3(server.Port(), true);
  EXPECT_EQ(client->CountNewMessages(), 2);  // no list yet: all are new
  ASSERT_TRUE(client->GetMessageList());
  EXPECT_EQ(client->OpenMailbox("draft"), RESULT_SUCCESS);
  const size_t before = server.Commands().size();
  EXPECT_EQ(client->CountNewMessages(), 0);  // other mailboxes ask no server
  EXPECT_EQ(server.Commands().size(), before);
  EndSession(*client);

  server.AddMessage("u3", Message("three@x", "three"));
  client = m_folders.OpenPop3(server.Port(), true);
  EXPECT_EQ(client->CountNewMessages(), 1);
}

TEST_F(Pop3Inbox, AnEmptyInboxHasNoListFiles) {
  FakePop3Server server({});
  server.AddMessage("u1", Message("one@x", "one"));
  auto client = m_folders.OpenPop3(server.Port(), false);
  ASSERT_TRUE(client->GetMessageList());
  ASSERT_TRUE(client->DeleteMessage("1", "u1"));
  EXPECT_FALSE(client->GetMessageList());
  EXPECT_FALSE(std::filesystem::exists(m_folders.CacheFolder("inbox") + "/$_list_$.dat"));
}

}  // namespace
