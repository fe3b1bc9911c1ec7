// The IMAP4 client against a scripted server, for what dovecot does not
// show: reply layouts, delimiters, capabilities, refused arguments and the
// local mode.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <filesystem>

#include "mail/net/imap4_client_builder.h"
#include "mail/net/imap4_commands.h"
#include "tests/mail/net/imap4_test_support.h"

namespace {

using Strings = std::vector<std::string>;

// A literal of the text; "$T" stands for the five bytes of a tag.
std::string Literal(const std::string& text) {
  // Each "$T" is two characters in the text but five bytes once the server puts in the tag, so
  // each adds 3 to the declared length. For example, "a $T b" has 6 characters and is sent as 9
  // bytes, giving "{9}\r\n".
  size_t tags = 0;
  for (size_t at = text.find("$T"); at != std::string::npos; at = text.find("$T", at + 2)) ++tags;
  return "{" + std::to_string(text.size() + 3 * tags) + "}\r\n" + text;
}

// A header block ending in its blank line, used as the literal of header fetches.
const char kHeader[] = "Subject: hello\r\nFrom: a@example.com\r\n\r\n";
// A SELECT reply for two messages; "$T" becomes the tag of the command it answers.
const std::string kSelect = "* 2 EXISTS\r\n$T OK [READ-WRITE] selected\r\n";

CString Subject(const CMimeEntity& message) {
  CString subject;
  message.GetHeaderValue("Subject", subject);
  return subject;
}

class Imap4Scripted : public ::testing::Test {
 protected:
  std::unique_ptr<CImap4Server> Open(ScriptedImapServer& server, const char* mailbox = "INBOX",
                                     const char* host = "127.0.0.1", const char* spoolRoot = "") {
    // host and spoolRoot let the local-mode tests choose "localhost" and a spool folder; the login
    // is always alice with automatic authentication, opened into m_folders.
    auto client = MakeImap4Client(host, server.Port(), spoolRoot, CImap4Server::kAutoAuth);
    return OpenImap(m_folders, std::move(client), "alice", "secret", mailbox);
  }

  Pop3UserFolders m_folders;
};

TEST_F(Imap4Scripted, FetchItemsAreFoundWhereverTheyStand) {
  // UID, size, flags and the header literal stand in a different order in each FETCH response, so
  // each item has to be found by its name. The body literal holds a line that looks tagged and an
  // untagged EXISTS, which belong to the message because they fall within the literal's count.
  ScriptedImapServer server({
      {"SELECT", kSelect},
      {"FETCH 1:*",
       "* 1 FETCH (UID 7 RFC822.SIZE 120 FLAGS (\\Seen) BODY[HEADER.FIELDS (\"Subject\")] " +
           Literal(kHeader) + ")\r\n* 2 FETCH (BODY[HEADER.FIELDS (\"Subject\")] " +
           Literal("Subject: second\r\n\r\n") +
           " FLAGS () UID 9 RFC822.SIZE 50)\r\n$T OK done\r\n"},
      {"UID FETCH 9 RFC822", "* 2 FETCH (UID 9 RFC822 " +
                                 Literal("Subject: second\r\n\r\nbody\r\n$T OK not the end\r\n"
                                         "* 3 EXISTS\r\nmore body\r\n") +
                                 ")\r\n$T OK done\r\n"},
  });
  auto client = Open(server);
  std::unique_ptr<CMessageList> list = client->GetMessageList();
  ASSERT_TRUE(list);
  EXPECT_EQ(KeysOf(list.get()), (Strings{"7", "9"}));
  EXPECT_EQ(list->GetAt(0)->GetSize(), 120);
  EXPECT_EQ(list->GetAt(1)->GetSize(), 50);
  // \Seen gives read status 1, and empty flags give 0.
  EXPECT_EQ(list->GetAt(0)->GetReadStatus(), 1);
  EXPECT_EQ(list->GetAt(1)->GetReadStatus(), 0);
  EXPECT_EQ(Subject(*list->GetAt(0)), "hello");

  // The arguments are the sequence number, then the UID; the UID is what the rule "UID FETCH 9
  // RFC822" matches.
  std::unique_ptr<CMimeEntity> message = client->GetMessage("2", "9");
  ASSERT_TRUE(message);
  EXPECT_EQ(Subject(*message), "second");
  // The tag-like line was part of the message, and the reply ended after it.
  const std::string cached = ReadFileBytes(m_folders.CacheFolder("INBOX") + "/9.mbc");
  EXPECT_NE(cached.find("more body"), std::string::npos);
  EXPECT_TRUE(client->Quit());
  EXPECT_EQ(server.Commands().back(), "LOGOUT");
}

// Opened by its sequence number alone, a message still goes to the cache,
// under the UID the server gave: its attachments get their files there.
TEST_F(Imap4Scripted, AMessageFetchedByNumberIsCachedUnderItsUid) {
  // The UID comes after the RFC822 literal, so it is read only once the whole body has been
  // passed.
  ScriptedImapServer server({
      {"SELECT", kSelect},
      {"FETCH 2 (UID RFC822)",
       "* 2 FETCH (RFC822 " + Literal("Subject: by number\r\n\r\nx\r\n") + " UID 9)\r\n$T OK\r\n"},
  });
  auto client = Open(server);
  // An empty UID makes the client fetch by sequence number while asking for the UID too; the key
  // and the cache file name then come from the UID 9 the server gave.
  std::unique_ptr<CMimeEntity> message = client->GetMessage("2", "");
  ASSERT_TRUE(message);
  EXPECT_EQ(Subject(*message), "by number");
  EXPECT_EQ(message->GetKey(), "9");
  EXPECT_TRUE(std::filesystem::exists(m_folders.CacheFolder("INBOX") + "/9.mbc"));
}

TEST_F(Imap4Scripted, ListRepliesAndAnotherDelimiter) {
  // "." is the delimiter here. The full listing mixes a literal name, a quoted name with escaped
  // quotes, a \Noselect entry, names holding "/" or "\" or an empty level, two modified UTF-7
  // names, and INBOX.
  ScriptedImapServer server({
      {"LIST \"\" \"\"", "* LIST (\\Noselect) \".\" \"\"\r\n$T OK\r\n"},
      {"LIST \"\" \"*\"", "* LIST () \".\" " + Literal("Work.Sub") +
                              "\r\n* LIST (\\HasNoChildren) \".\" \"say \\\"hi\\\"\"\r\n"
                              "* LIST (\\Noselect) \".\" Hidden\r\n"
                              "* LIST () \".\" \"a/b\"\r\n"
                              "* LIST () \".\" \"a\\\\b\"\r\n"
                              "* LIST () \".\" \"Work...x\"\r\n"
                              "* LIST () \".\" &2D3eAA-\r\n"
                              "* LIST () \".\" &2D3eAQ-\r\n"
                              "* LIST (\\NoInferiors) \".\" INBOX\r\n$T OK\r\n"},
  });
  auto client = Open(server, nullptr);
  std::unique_ptr<CMailboxList> tree = client->GetMailboxTree();
  ASSERT_TRUE(tree);
  Strings names;
  for (const CMailboxEntry& entry : *tree) names.push_back(entry.Name.str());
  // Names that cannot be folders here are left out; names that code page
  // 932 cannot show keep their server form, so that each stays its own.
  EXPECT_EQ(names, (Strings{"Work/Sub", "say \"hi\"", "&2D3eAA-", "&2D3eAQ-", "INBOX"}));
  // Hidden, "a/b", "a\\b" and "Work...x" are dropped, so INBOX is the fifth kept entry and Index
  // counts kept entries, not reply lines.
  EXPECT_EQ((*tree)[4].Index, 4);
  // \NoInferiors leaves only kSelectable, while an entry with empty attributes, such as Work/Sub,
  // also gets kMayHaveChildren.
  EXPECT_EQ((*tree)[4].Attributes, CMailboxEntry::kSelectable);
  EXPECT_EQ((*tree)[0].Attributes, CMailboxEntry::kSelectable | CMailboxEntry::kMayHaveChildren);

  EXPECT_TRUE(client->MakeMailbox("Work/New"));
  // "a.b" holds the server's delimiter, so it is refused unsent, as the collected CREATE commands
  // below show.
  EXPECT_FALSE(client->MakeMailbox("a.b"));  // would be two levels there
  // "/" becomes "." and the quotes are escaped inside the quoted name that is sent.
  EXPECT_TRUE(client->MakeMailbox("say \"hi\"/x"));
  // A name kept in server form is sent back unchanged in SELECT, and each such name gets its own
  // cache folder.
  for (const char* name : {"&2D3eAA-", "&2D3eAQ-"}) {
    EXPECT_EQ(client->OpenMailbox(name), RESULT_SUCCESS);
    EXPECT_TRUE(std::filesystem::is_directory(m_folders.CacheFolder(name))) << name;
  }
  client->Disconnect();
  Strings changes;
  for (const std::string& command : server.Commands()) {
    // rfind(x, 0) == 0 tests for a prefix; only CREATE and SELECT are collected.
    if (command.rfind("CREATE", 0) == 0 || command.rfind("SELECT", 0) == 0) {
      changes.push_back(command);
    }
  }
  EXPECT_EQ(changes, (Strings{"CREATE \"Work.New\"", "CREATE \"say \\\"hi\\\".x\"",
                              "SELECT \"&2D3eAA-\"", "SELECT \"&2D3eAQ-\""}));
}

// The user's mailboxes below a personal prefix, as Courier-IMAP keeps them:
// every name sent bears it and the list drops it; names of the other
// namespaces go as they are, and a name the prefix would not lead back to
// is not listed. Without a personal namespace LIST tells the delimiter.
TEST_F(Imap4Scripted, NamesFollowThePersonalNamespace) {
  const char* const kJapanese = "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x74\x83\x48\x83\x8b\x83\x5f";
  const std::string list =
      "* LIST (\\HasChildren) \".\" INBOX\r\n"
      "* LIST () \".\" \"INBOX.Work.Sub\"\r\n"
      "* LIST () \".\" \"INBOX.&ZeVnLIqeMG4w1TCpMOswwA-\"\r\n"
      "* LIST () \".\" \"#shared.team\"\r\n"
      "* LIST () \".\" outside\r\n$T OK\r\n";
  // With the personal prefix "INBOX.", the prefix is added to each personal name sent and removed
  // from listed names. INBOX itself stays as it is, "#shared.team" belongs to another namespace
  // and goes unchanged, and "outside" lacks the prefix and is dropped. With no personal namespace,
  // names are listed whole, with "." shown as "/".
  const struct {
    const char* name;
    std::string namespaceReply;
    Strings listed, sent;
  } cases[] = {
      {"prefix INBOX.",
       "* NAMESPACE ((\"INBOX.\" \".\")) NIL ((\"#shared.\" \".\"))\r\n$T OK\r\n",
       {"INBOX", "Work/Sub", kJapanese, "#shared/team"},
       {"CREATE \"INBOX.trash\"", "CREATE \"INBOX.Work.New\"",
        "CREATE \"INBOX.&ZeVnLIqeMG4w1TCpMOswwA-\"", "SELECT \"INBOX\"", "CREATE \"INBOX.trash\"",
        "UID COPY 7 \"INBOX.trash\"", "CREATE \"#shared.team.x\"", "RENAME \"INBOX.a\" \"INBOX.b\"",
        "SELECT \"INBOX.Work.Sub\""}},
      {"no personal namespace",
       "* NAMESPACE NIL NIL NIL\r\n$T OK\r\n",
       {"INBOX", "INBOX/Work/Sub", std::string("INBOX/") + kJapanese, "#shared/team", "outside"},
       {"CREATE \"trash\"", "CREATE \"Work.New\"", "CREATE \"&ZeVnLIqeMG4w1TCpMOswwA-\"",
        "SELECT \"INBOX\"", "CREATE \"trash\"", "UID COPY 7 \"trash\"", "CREATE \"#shared.team.x\"",
        "RENAME \"a\" \"b\"", "SELECT \"Work.Sub\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedImapServer server({{"NAMESPACE", c.namespaceReply},
                               {"LIST \"\" \"\"", "* LIST (\\Noselect) \".\" \"\"\r\n$T OK\r\n"},
                               {"LIST \"\" \"*\"", list},
                               {"SELECT", kSelect},
                               {"STATUS", "* STATUS x (MESSAGES 0)\r\n$T OK\r\n"}},
                              "IMAP4rev1 UIDPLUS NAMESPACE");
    auto client = Open(server, nullptr);
    std::unique_ptr<CMailboxList> tree = client->GetMailboxTree();
    ASSERT_TRUE(tree);
    Strings names;
    for (const CMailboxEntry& entry : *tree) names.push_back(entry.Name.str());
    EXPECT_EQ(names, c.listed);
    EXPECT_TRUE(client->MakeMailbox("trash"));
    EXPECT_TRUE(client->MakeMailbox("Work/New"));
    EXPECT_TRUE(client->MakeMailbox(kJapanese));
    EXPECT_EQ(client->OpenMailbox("INBOX"), RESULT_SUCCESS);
    // Deleting outside the trash sends CREATE for the trash and then UID COPY 7 into it, as both
    // expected command lists show.
    EXPECT_TRUE(client->DeleteMessage("1", "7"));
    EXPECT_TRUE(client->MakeMailbox("#shared/team/x"));
    EXPECT_TRUE(client->ChangeMailboxName("a", "b"));
    EXPECT_EQ(client->OpenMailbox("Work/Sub"), RESULT_SUCCESS);
    client->Disconnect();
    Strings sent;
    for (const std::string& command : server.Commands()) {
      for (const char* verb : {"CREATE", "SELECT", "UID COPY", "RENAME"}) {
        if (command.rfind(verb, 0) == 0) sent.push_back(command);
      }
    }
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(server.Count("NAMESPACE"), 1);
  }
}

TEST_F(Imap4Scripted, LoginFollowsTheOfferedMechanisms) {
  // The AUTHENTICATE rule answers the challenge with NO, so CRAM-MD5 always fails here.
  // LOGINDISABLED keeps LOGIN unsent, even under kLoginOnly. Under kAutoAuth, the fallback sends
  // exactly one LOGIN when it is allowed, and a server without IMAP4rev1 gives E_SERVERVERSION.
  const struct {
    const char* name;
    const char* capabilities;
    int authType;
    int expected;
    int logins;  // LOGIN commands sent
  } cases[] = {
      {"LOGIN disabled", "IMAP4rev1 LOGINDISABLED", CImap4Server::kAutoAuth, E_SERVERAUTH, 0},
      {"LOGIN only, disabled", "IMAP4rev1 LOGINDISABLED", CImap4Server::kLoginOnly, E_SERVERAUTH,
       0},
      {"CRAM-MD5 refused, LOGIN disabled", "IMAP4rev1 AUTH=CRAM-MD5 LOGINDISABLED",
       CImap4Server::kAutoAuth, E_AUTHENTICATION, 0},
      {"CRAM-MD5 required, not offered", "IMAP4rev1", CImap4Server::kCramMd5Only, E_SERVERAUTH, 0},
      {"CRAM-MD5 refused, then LOGIN", "IMAP4rev1 AUTH=CRAM-MD5", CImap4Server::kAutoAuth,
       RESULT_SUCCESS, 1},
      {"no IMAP4rev1", "IMAP2", CImap4Server::kAutoAuth, E_SERVERVERSION, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedImapServer server({{"AUTHENTICATE", "+ PDEyMzQ+\r\n$T NO refused\r\n"}},
                              c.capabilities);
    CImap4Server client("127.0.0.1", server.Port());
    client.SetAuthType(c.authType);
    ASSERT_EQ(client.Connect(), RESULT_SUCCESS);
    EXPECT_EQ(client.Login("alice", "secret"), c.expected);
    client.Disconnect();
    EXPECT_EQ(server.Count("LOGIN"), c.logins);
  }
}

TEST_F(Imap4Scripted, LoginArgumentsAreQuotedOrLiterals) {
  ScriptedImapServer server(std::vector<ImapRule>{});
  CImap4Server client("127.0.0.1", server.Port());
  ASSERT_EQ(client.Connect(), RESULT_SUCCESS);
  EXPECT_EQ(client.Login("al ice", "p\"a\\ss\x82\xa0"), RESULT_SUCCESS);
  // A password with CR LF is refused before sending, so only one LOGIN is ever recorded.
  EXPECT_EQ(client.Login("alice", "two\r\nA9 DELETE INBOX"), E_AUTHENTICATION);
  client.Disconnect();
  const Strings& commands = server.Commands();
  ASSERT_GE(commands.size(), 2u);
  EXPECT_EQ(commands[1], "LOGIN \"al ice\" {8}p\"a\\ss\x82\xa0");
  EXPECT_EQ(server.Count("LOGIN"), 1);
}

TEST_F(Imap4Scripted, ExpungeOnlyWhatWasFlagged) {
  for (bool uidPlus : {true, false}) {
    SCOPED_TRACE(uidPlus ? "UIDPLUS" : "no UIDPLUS");
    ScriptedImapServer server({{"SELECT", kSelect}}, uidPlus ? "IMAP4rev1 UIDPLUS" : "IMAP4rev1");
    // In "Trash" a deletion is final: the message is flagged \Deleted by UID, then removed with
    // UID EXPUNGE 7 if UIDPLUS is offered and plain EXPUNGE if not. The offsets from the end leave
    // one command after them, from Disconnect.
    auto client = Open(server, "Trash");
    EXPECT_TRUE(client->DeleteMessage("1", "7"));
    client->Disconnect();
    const Strings& commands = server.Commands();
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[commands.size() - 3], "UID STORE 7 +FLAGS.SILENT (\\Deleted)");
    EXPECT_EQ(commands[commands.size() - 2], uidPlus ? "UID EXPUNGE 7" : "EXPUNGE");
  }
}

TEST_F(Imap4Scripted, RequestArgumentsThatWouldNameOtherMessagesAreRefusedUnsent) {
  ScriptedImapServer server({{"SELECT", kSelect}});
  auto client = Open(server);
  // These are a range, a list, "*", a negative number, a second command after CR LF, and a number
  // too large for a 32-bit UID. Each call must fail, and the loop below checks that no command
  // beginning with one of those verbs was recorded.
  for (const char* uid : {"1:*", "1,2", "*", "-1", "7\r\nA0009 EXPUNGE", "99999999999"}) {
    SCOPED_TRACE(uid);
    EXPECT_FALSE(client->DeleteMessage("1", uid));
    EXPECT_FALSE(client->CopyMessage("1", uid, "Work", true));
    EXPECT_FALSE(client->GetMessage("1", uid));
    // The same strings are refused as sequence numbers too.
    EXPECT_FALSE(client->GetMessage(uid, ""));
  }
  EXPECT_FALSE(client->MakeMailbox("a\r\nA0009 DELETE INBOX"));
  client->Disconnect();
  for (const std::string& command : server.Commands()) {
    for (const char* verb : {"UID", "FETCH", "STORE", "EXPUNGE", "COPY", "CREATE", "DELETE"}) {
      EXPECT_NE(command.rfind(verb, 0), 0u) << command;
    }
  }
}

TEST_F(Imap4Scripted, NothingToEmptyAndNothingToClose) {
  // 0 EXISTS: emptying sends no STORE or EXPUNGE, and the new count is 0.
  ScriptedImapServer server(std::vector<ImapRule>{{"SELECT", "* 0 EXISTS\r\n$T OK selected\r\n"}});
  auto client = Open(server, nullptr);
  EXPECT_EQ(client->OpenDefaultMailbox(), RESULT_SUCCESS);
  EXPECT_TRUE(client->EmptyMailbox("Old"));
  // An empty mailbox gives no list at all rather than an empty one.
  EXPECT_FALSE(client->GetMessageList());
  EXPECT_EQ(client->CountNewMessages(), 0);
  client->Disconnect();
  EXPECT_EQ(server.Count("STORE"), 0);
  EXPECT_EQ(server.Count("EXPUNGE"), 0);
  // Only the mailbox the emptying selected was closed.
  EXPECT_EQ(server.Count("CLOSE"), 1);
}

// LOGOUT sent ahead goes once, and Quit reads its answer, whatever it says.
TEST_F(Imap4Scripted, ALogoutSentAheadIsAnsweredOnce) {
  for (bool refused : {false, true}) {
    SCOPED_TRACE(refused);
    // refused swaps the default LOGOUT answer for "* BYE" followed by a tagged NO. Quit then
    // returns false, yet the count stays 1 and Disconnect sends nothing more.
    ScriptedImapServer server(refused
                                  ? std::vector<ImapRule>{{"LOGOUT", "* BYE\r\n$T NO not now\r\n"}}
                                  : std::vector<ImapRule>{});
    auto client = Open(server, nullptr);
    client->BeginDisconnect();
    client->BeginDisconnect();
    // The server's session ends at LOGOUT, before Quit is called.
    EXPECT_EQ(server.Count("LOGOUT"), 1);
    EXPECT_EQ(bool(client->Quit()), !refused);
    client->Disconnect();
    EXPECT_EQ(server.Count("LOGOUT"), 1);
    EXPECT_EQ(server.Commands().back(), "LOGOUT");
  }
}

TEST_F(Imap4Scripted, NewMailCountsUidsAboveTheLastSeen) {
  ScriptedImapServer server({
      {"SELECT", kSelect},
      {"FETCH 1:*", "* 1 FETCH (UID 9 FLAGS () BODY[HEADER.FIELDS (\"Subject\")] " +
                        Literal(kHeader) +
                        ")\r\n* 2 FETCH (UID 10 FLAGS () BODY[HEADER.FIELDS (\"Subject\")] " +
                        Literal(kHeader) + ")\r\n$T OK\r\n"},
      // "11:*" names the last message even though its UID is below 11.
      {"UID FETCH 11:* UID", "* 2 FETCH (UID 10)\r\n$T OK\r\n"},
      {"UID FETCH 1:* UID", "* 1 FETCH (UID 9)\r\n* 2 FETCH (UID 10)\r\n$T OK\r\n"},
  });
  auto client = Open(server);
  // With no saved list, both messages, UIDs 9 and 10, count as new.
  EXPECT_EQ(client->CountNewMessages(), 2);
  ASSERT_TRUE(client->GetMessageList());
  // After listing, the last seen UID is 10, so the client asks "UID FETCH 11:* UID". The only
  // reply, UID 10, is not above 10, so the count is 0.
  EXPECT_EQ(client->CountNewMessages(), 0);
}

// A later session asks only for what changed since the saved list: the
// headers above its last UID, and the UIDs the server still has only when
// the message count does not add up; nothing at all when the UIDNEXT shows
// nothing came. Another UIDVALIDITY lists anew.
TEST_F(Imap4Scripted, ARefreshFetchesOnlyTheHeadersOfNewUids) {
  // Builds one FETCH response line from a sequence number, a UID and a Subject header literal.
  auto entry = [](int seqNo, int uid, const std::string& subject) {
    return "* " + std::to_string(seqNo) + " FETCH (UID " + std::to_string(uid) +
           " FLAGS () BODY[HEADER.FIELDS (\"Subject\")] " +
           Literal("Subject: " + subject + "\r\n\r\n") + ")\r\n";
  };
  // The first session lists UIDs 7 and 9 under UIDVALIDITY 42, so every refresh starts from last
  // UID 9 and asks "UID FETCH 10:*".
  const std::string firstList = entry(1, 7, "seven") + entry(2, 9, "nine") + "$T OK\r\n";
  struct Case {
    const char* name;
    std::string select;
    std::vector<ImapRule> rules;
    Strings keys;
    Strings subjects;
    Strings asked;  // the commands after SELECT
  };
  const std::string validity = "* OK [UIDVALIDITY 42] ok\r\n";
  // Written in mixed case, it is still read: 10 is one past the saved last UID 9, and with EXISTS
  // 2 matching the saved count, the refresh asks nothing.
  const std::string next10 = "* OK [UidNext 10] ok\r\n";
  // EXISTS is compared with the saved count plus the new UIDs. In "one expunged, one new", 2 saved
  // plus UID 12 make 3 against EXISTS 2, so UID SEARCH ALL is asked and 7, absent from "9 12", is
  // dropped. In the UID-8 case, 2 against 3 finds 8 missing, and it is fetched alone and placed
  // between 7 and 9.
  const Case cases[] = {
      {"one new message",
       "* 3 EXISTS\r\n" + validity,
       {{"UID FETCH 10:*", entry(3, 12, "twelve") + "$T OK\r\n"}},
       {"7", "9", "12"},
       {"seven", "nine", "twelve"},
       {"UID FETCH 10:* " + std::string(imap4::kListItems)}},
      {"nothing new: the last message answers \"10:*\"",
       "* 2 EXISTS\r\n" + validity,
       {{"UID FETCH 10:*", entry(2, 9, "nine") + "$T OK\r\n"}},
       {"7", "9"},
       {"seven", "nine"},
       {"UID FETCH 10:* " + std::string(imap4::kListItems)}},
      {"one expunged, one new",
       "* 2 EXISTS\r\n" + validity,
       {{"UID FETCH 10:*", entry(2, 12, "twelve") + "$T OK\r\n"},
        {"UID SEARCH ALL", "* SEARCH 9 12\r\n$T OK\r\n"}},
       {"9", "12"},
       {"nine", "twelve"},
       {"UID FETCH 10:* " + std::string(imap4::kListItems), "UID SEARCH ALL"}},
      {"nothing new by the UIDNEXT: nothing asked",
       "* 2 EXISTS\r\n" + validity + next10,
       {},
       {"7", "9"},
       {"seven", "nine"},
       {}},
      {"the UIDNEXT moved on",
       "* 3 EXISTS\r\n" + validity + "* OK [UIDNEXT 13] ok\r\n",
       {{"UID FETCH 10:*", entry(3, 12, "twelve") + "$T OK\r\n"}},
       {"7", "9", "12"},
       {"seven", "nine", "twelve"},
       {"UID FETCH 10:* " + std::string(imap4::kListItems)}},
      {"a UIDNEXT that did not move, yet more messages than listed",
       "* 3 EXISTS\r\n" + validity + next10,
       {{"UID FETCH 10:*", entry(3, 12, "twelve") + "$T OK\r\n"}},
       {"7", "9", "12"},
       {"seven", "nine", "twelve"},
       {"UID FETCH 10:* " + std::string(imap4::kListItems)}},
      {"one expunged, nothing new by the UIDNEXT",
       "* 1 EXISTS\r\n" + validity + next10,
       {{"UID SEARCH ALL", "* SEARCH 9\r\n$T OK\r\n"}},
       {"9"},
       {"nine"},
       {"UID SEARCH ALL"}},
      {"a UID below the last that the list lacks takes its place by UID",
       "* 3 EXISTS\r\n" + validity + next10,
       {{"UID FETCH 10:*", entry(3, 9, "nine") + "$T OK\r\n"},
        {"UID SEARCH ALL", "* SEARCH 7 8 9\r\n$T OK\r\n"},
        {"UID FETCH 8 ", entry(2, 8, "eight") + "$T OK\r\n"}},
       {"7", "8", "9"},
       {"seven", "eight", "nine"},
       {"UID FETCH 10:* " + std::string(imap4::kListItems), "UID SEARCH ALL",
        "UID FETCH 8 " + std::string(imap4::kListItems)}},
      {"another UIDVALIDITY",
       "* 2 EXISTS\r\n* OK [UIDVALIDITY 43] ok\r\n",
       {{"FETCH 1:*", entry(1, 1, "one") + entry(2, 2, "two") + "$T OK\r\n"}},
       {"1", "2"},
       {"one", "two"},
       {"FETCH 1:* " + std::string(imap4::kListItems)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pop3UserFolders folders;
    {
      // A fresh set of folders per case; this session writes the saved list, and utimes below must
      // find the file.
      ScriptedImapServer first(
          {{"SELECT", "* 2 EXISTS\r\n" + validity + "$T OK\r\n"}, {"FETCH 1:*", firstList}});
      auto client = OpenImap(folders, std::make_unique<CImap4Server>("127.0.0.1", first.Port()),
                             "alice", "secret");
      ASSERT_TRUE(client->GetMessageList());
      EndSession(*client);
    }
    // Dated back, so that a rewrite shows in its time stamp.
    const std::string saved = folders.CacheFolder("INBOX") + "/$_list_$.dat";
    // Access and modification times of one second past the epoch; a rewrite gives a current time,
    // so st_mtime == 1 afterwards means the file was left alone.
    const timeval epoch[2] = {{1, 0}, {1, 0}};
    ASSERT_EQ(utimes(saved.c_str(), epoch), 0);
    std::vector<ImapRule> rules = c.rules;
    // SELECT goes first, its reply ending in a tagged OK.
    rules.insert(rules.begin(), {"SELECT", c.select + "$T OK\r\n"});
    ScriptedImapServer server(rules);
    auto client = OpenImap(folders, std::make_unique<CImap4Server>("127.0.0.1", server.Port()),
                           "alice", "secret");
    std::unique_ptr<CMessageList> list = client->GetMessageList();
    EndSession(*client);
    ASSERT_TRUE(list);
    EXPECT_EQ(KeysOf(list.get()), c.keys);
    for (int i = 0; i < list->GetCount(); ++i) {
      EXPECT_EQ(Subject(*list->GetAt(i)), c.subjects[size_t(i)]);
      // Sequence numbers run 1 upward in list order, so after 7 is dropped, 9 is number 1.
      EXPECT_EQ(list->GetAt(i)->GetSequenceNumber(), i + 1);
    }
    const Strings& commands = server.Commands();
    auto select = std::find_if(commands.begin(), commands.end(),
                               [](const std::string& x) { return x.rfind("SELECT", 0) == 0; });
    ASSERT_NE(select, commands.end());
    // Only commands after SELECT count, and LOGOUT, CLOSE and UNSELECT from ending the session are
    // removed.
    Strings asked(select + 1, commands.end());
    asked.erase(std::remove_if(asked.begin(), asked.end(),
                               [](const std::string& x) {
                                 return x == "LOGOUT" || x == "CLOSE" || x == "UNSELECT";
                               }),
                asked.end());
    EXPECT_EQ(asked, c.asked);
    // A list that did not change is not written again.
    struct stat after {};
    ASSERT_EQ(stat(saved.c_str(), &after), 0);
    // Only the cases whose keys stay 7 and 9 leave the file untouched, including the one whose
    // "10:*" answer was the old message 9.
    EXPECT_EQ(after.st_mtime == 1, c.keys == Strings({"7", "9"}));
  }
}

TEST_F(Imap4Scripted, TagsRunFromA0001AndWrapAfterZ9999) {
  // A local subclass exposes the protected NextTag with a using-declaration.
  struct Probe : CImap4Server {
    Probe() : CImap4Server("127.0.0.1", 143) {}
    using CImap4Server::NextTag;
  } probe;
  // Call n gives the letter at (n / 10000) mod 26 and four digits of n mod 10000. Call 9999 gives
  // A9999, call 10000 gives B0000, call 259999 gives Z9999, and call 260000 wraps to A0000, not
  // A0001.
  EXPECT_EQ(probe.NextTag(), "A0001");
  for (int i = 2; i < 10000; ++i) probe.NextTag();
  EXPECT_EQ(probe.GetTag(), "A9999");
  EXPECT_EQ(probe.NextTag(), "B0000");
  for (int i = 10001; i < 260000; ++i) probe.NextTag();
  EXPECT_EQ(probe.GetTag(), "Z9999");
  EXPECT_EQ(probe.NextTag(), "A0000");
}

class Imap4LocalMode : public Imap4Scripted {
 protected:
  // The spool holds m7, and a sibling folder holds a file that must never be read.
  Imap4LocalMode() {
    std::filesystem::create_directories(m_spool);
    std::filesystem::create_directories(m_outside);
    WriteFileBytes(m_spool + "/m7", "Subject: from file\r\n\r\nfile body\r\n");
    WriteFileBytes(m_outside + "/secret", "Subject: secret\r\n\r\ndo not read\r\n");
  }
  // XFILENAME names m7 inside the spool for UID 7, and for UID 8 a path in the sibling folder; the
  // UID form for 8 is "../outside/secret", which climbs out of the spool.
  std::vector<ImapRule> Rules() const {
    return {
        {"SELECT", kSelect},
        {"XFILENAME 1:*", "* XFILENAME 7 \"" + m_spool + "/m7\" (\\Seen)\r\n* XFILENAME 8 " +
                              m_outside + "/secret ()\r\n$T OK\r\n"},
        {"UID XFILENAME 7", "* XFILENAME 7 m7\r\n$T OK\r\n"},
        {"UID XFILENAME 8", "* XFILENAME 8 ../outside/secret\r\n$T OK\r\n"},
        {"FETCH 1:*", "* 1 FETCH (UID 7 FLAGS () BODY[HEADER.FIELDS (\"Subject\")] " +
                          Literal("Subject: from server\r\n\r\n") + ")\r\n$T OK\r\n"},
        {"UID FETCH 8 RFC822",
         "* 2 FETCH (UID 8 RFC822 " + Literal("Subject: fetched\r\n\r\nx\r\n") + ")\r\n$T OK\r\n"},
    };
  }
  // Both are under the same temp folder, so "../outside/secret" taken from the spool reaches the
  // second.
  const std::string m_spool = m_folders.temp().Join("spool");
  const std::string m_outside = m_folders.temp().Join("outside");
};

TEST_F(Imap4LocalMode, FilesAreReadOnlyInsideTheSpoolRoot) {
  ScriptedImapServer server(Rules());
  // Host "localhost" with a spool root turns local mode on.
  auto client = Open(server, "INBOX", "localhost", m_spool.c_str());
  ASSERT_TRUE(client->IsLocalMode());
  std::unique_ptr<CMessageList> list = client->GetMessageList();
  // UID 8's file lies outside the spool, so only 7 is listed.
  EXPECT_EQ(KeysOf(list.get()), Strings{"7"});
  std::unique_ptr<CMimeEntity> inside = client->GetMessage("1", "7");
  ASSERT_TRUE(inside);
  EXPECT_EQ(Subject(*inside), "from file");
  std::unique_ptr<CMimeEntity> outside = client->GetMessage("2", "8");
  ASSERT_TRUE(outside);
  // The file outside the spool is not read, and message 8 comes from the server through UID FETCH
  // 8 RFC822.
  EXPECT_EQ(Subject(*outside), "fetched");
  client->Disconnect();
  // Reading m7 from its file sets nothing on the server, so the client stores \Seen for UID 7
  // itself, once.
  EXPECT_EQ(server.Count("UID STORE 7 +FLAGS.SILENT (\\Seen)"), 1);
  EXPECT_EQ(server.Count("UID FETCH 8 RFC822"), 1);
}

TEST_F(Imap4LocalMode, WithoutASpoolRootNoFileIsRead) {
  ScriptedImapServer server(Rules());
  // An empty spool root keeps local mode off: no XFILENAME is sent, and the list comes from the
  // FETCH reply.
  auto client = Open(server, "INBOX", "localhost", "");
  EXPECT_FALSE(client->IsLocalMode());
  std::unique_ptr<CMessageList> list = client->GetMessageList();
  ASSERT_TRUE(list);
  EXPECT_EQ(Subject(*list->GetAt(0)), "from server");
  client->Disconnect();
  EXPECT_EQ(server.Count("XFILENAME"), 0);
  EXPECT_EQ(server.Count("UID XFILENAME"), 0);
}

}  // namespace
