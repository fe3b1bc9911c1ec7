// Filing mail through qnhttpd against a real dovecot over POP3 and IMAP4:
// mailboxes created, retitled, renamed, listed in the user's order and
// removed; messages removed, copied and moved, one at a time or ticked on a
// list; hostile names and check boxes refused with nothing touched. Over
// IMAP4 the server holds what the pages show.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "platform/profile.h"
#include "tests/e2e/http_harness.h"
#include "tests/e2e/receive_account.h"
#include "tests/support/dovecot_fixture.h"
#include "tests/support/temp_folder.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Every notice and error of the commands, with the mailboxes it names.
const char kMessages[] =
    "[Messages]\r\n"
    "E_INVALIDPARAMETER=code16\r\n"
    "I_CREATEMAILBOX=created %1\r\nE_CREATEMAILBOX=not created %1\r\n"
    "I_REMOVEMAILBOX=removed %1\r\nE_REMOVEMAILBOX=not removed %1\r\n"
    "I_RENAMEMAILBOX=renamed %1 to %2\r\nE_RENAMEMAILBOX=not renamed %1 to %2\r\n"
    "I_CHANGEMAILBOXTITLE=titled %1 %2\r\nE_CHANGEMAILBOXTITLE=not titled %1 %2\r\n"
    "E_SAMEMAILBOX=code41\r\n"
    "I_REMOVEMAIL=code42\r\nE_REMOVEMAIL=code43\r\n"
    "I_COPYMAIL=code44\r\nE_COPYMAIL=code45\r\n"
    "I_MOVEMAIL=code46\r\nE_MOVEMAIL=code47\r\n";
// Delivered in this order: sequence numbers 1 to 5.
const char* const kMessageFiles[] = {"jis.eml", "euc.eml", "sjis.eml", "ascii.eml",
                                     "multipart.eml"};

std::string Sjis(const char* utf8) {
  return cp932::FromUtf8(utf8);
}

// The subjects of the five messages, by sequence number less one.
std::vector<std::string> Subjects() {
  return {Sjis("会議の予定"), Sjis("請求書"), Sjis("こんにちは"), "Agenda",
          "Report with attachments"};
}

// application/x-www-form-urlencoded bytes of a Shift_JIS text.
std::string Encoded(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (isalnum(c) || c == '.' || c == '-' || c == '_') {
      out += char(c);
    } else {
      out += {'%', kHex[c >> 4], kHex[c & 15]};
    }
  }
  return out;
}

// The mail server of a walk: dovecot over a protocol, its IMAP4 mailboxes
// with no prefix and '/' between levels, or below "INBOX." with '.' between
// levels.
struct FilingServer {
  const char* name;
  ReceiveProtocol protocol;
  const char* prefix;
  char separator;
};

const FilingServer kPop3Server = {"POP3", kPop3, "", '/'};
const FilingServer kImap4Server = {"IMAP4", kImap4, "", '/'};
const FilingServer kPrefixedImap4Server = {"IMAP4Prefixed", kImap4, "INBOX.", '.'};

std::ostream& operator<<(std::ostream& out, const FilingServer& server) {
  return out << server.name;
}

struct FilingServerName {
  std::string operator()(const ::testing::TestParamInfo<FilingServer>& info) const {
    return info.param.name;
  }
};

class FilingE2eFixture : public ::testing::Test {
 protected:
  void Start(const FilingServer& server) {
    m_protocol = server.protocol;
    if (!DovecotFixture::IsInstalled()) GTEST_SKIP() << "dovecot is not installed";
    m_dovecot.SetNamespace(server.prefix, server.separator);
    ASSERT_TRUE(m_dovecot.AddUser("alice", "s3cret"));
    std::string error;
    ASSERT_TRUE(m_dovecot.Start(&error)) << error;
    for (const char* name : kMessageFiles) {
      ASSERT_TRUE(m_dovecot.Deliver("alice",
                                    ReadFileBytes(std::string(QN_TEST_DATA) + "/receive/" + name)));
    }
    m_install.Write("message.ini", kMessages);
    // Pages that show a command's notice, and a mailbox list, alone.
    m_install.Write("_default/_system/htmlform/note.kpx", "<!--%AnyMessage%-->");
    m_install.Write("_default/_system/htmlform/boxes.kpx",
                    "<!--%REPEAT_MAILBOX%-->\r\n<!--%Mailbox_Name%-->\r\n"
                    "<!--%REPEATDONE_MAILBOX%-->\r\n");
    m_install.Write("qnshare.ini",
                    "[Settings]\r\nAllowAddNewUser=TRUE\r\nLoggingLevel=DETAIL\r\n"
                    "LoggingForm=%RequestCommand%|%Result%|%1|%2\r\n");
    ASSERT_TRUE(PointNewUsersAt(m_install.Path(), m_protocol, m_dovecot));
    ASSERT_TRUE(m_server.Start(m_install.Path(), RealModuleDir())) << m_server.Log();
    m_session.SetPort(m_server.Port());
    ASSERT_TRUE(m_session.LogIn("alice", "s3cret"));
  }

  // A command of alice's with her session fields: the notice it shows.
  std::string Pull(const std::string& command, const std::string& form) {
    return Notice(Page(command, "Next=note.kpx&Error=note.kpx&" + form));
  }
  static std::string Notice(std::string page) {
    while (!page.empty() && (page.back() == '\n' || page.back() == '\r')) page.pop_back();
    return page;
  }
  std::string Page(const std::string& command, const std::string& form) {
    return m_session.Post("qnpull?" + command, "UserName=alice&Digest=---&" + form).body;
  }
  // The sequence numbers and unique ids of a mailbox's list, in list order:
  // asked of the server, or with refresh false the saved one.
  std::vector<std::pair<std::string, std::string>> Listed(const std::string& mailbox,
                                                          bool refresh = true) {
    const std::string list = Page("MailList", std::string("Refresh=") + (refresh ? "1" : "0") +
                                                  "&SortType=0&Mailbox=" + mailbox);
    static const std::regex kRow("name=\"SeqNo\" value=\"(\\d+)\" data-uid=\"([^\"]+)\"");
    std::vector<std::pair<std::string, std::string>> rows;
    for (std::sregex_iterator it(list.begin(), list.end(), kRow), end; it != end; ++it) {
      rows.emplace_back((*it)[1], (*it)[2]);
    }
    return rows;
  }
  // The subjects a mailbox lists, in the order of the list: asked of the
  // server, or with refresh false from the list saved at the last asking, as
  // the shipped pages show a mailbox after a command.
  std::vector<std::string> ListedSubjects(const std::string& mailbox, bool refresh = true) {
    const std::string list = Page("MailList", std::string("Refresh=") + (refresh ? "1" : "0") +
                                                  "&SortType=0&Mailbox=" + mailbox);
    std::vector<std::pair<size_t, std::string>> found;
    for (const std::string& subject : Subjects()) {
      const size_t at = list.find(subject);
      if (at != std::string::npos) found.emplace_back(at, subject);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> subjects;
    for (const auto& f : found) subjects.push_back(f.second);
    return subjects;
  }
  // The names of the mailbox list page, in its order.
  std::vector<std::string> MailboxesShown() {
    const std::string page = Page("MailboxList", "Next=boxes.kpx");
    std::vector<std::string> shown;
    for (size_t at = 0, end; (end = page.find("\r\n", at)) != std::string::npos; at = end + 2) {
      if (end > at) shown.push_back(page.substr(at, end - at));
    }
    return shown;
  }
  // The inbox as the store names it: the IMAP4 server's own name.
  std::string Inbox() const { return IsImap4(m_protocol) ? "INBOX" : "inbox"; }
  // A mailbox's name on the IMAP4 server (levels joined by '/' here).
  std::string OnServer(const std::string& name) const {
    if (name == "INBOX") return name;
    std::string wire = m_dovecot.NamespacePrefix() + name;
    std::replace(wire.begin(), wire.end(), '/', m_dovecot.Separator());
    return wire;
  }
  std::vector<std::string> AllOnServer(const std::vector<std::string>& names) const {
    std::vector<std::string> wire;
    for (const std::string& name : names) wire.push_back(OnServer(name));
    std::sort(wire.begin(), wire.end());
    return wire;
  }
  std::string UserFile(const std::string& name) {
    return ReadFileBytes(m_install.Path() + "/users/alice/" + name);
  }
  // The last line of the request log (a placeholder without its value
  // stays as it is).
  std::string LastLogLine() {
    std::string log = ReadFileBytes(m_install.Path() + "/log/qnshare.log");
    while (!log.empty() && (log.back() == '\n' || log.back() == '\r')) log.pop_back();
    return log.substr(log.rfind('\n') + 1);
  }
  // Every path under the installation folder, and the names beside it.
  std::set<std::string> PathsAround() const {
    std::set<std::string> paths;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(m_install.Path(), ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) break;
      paths.insert(it->path().string());
    }
    const fs::path parent = fs::path(m_install.Path()).parent_path();
    for (const auto& entry : fs::directory_iterator(parent, ec)) {
      if (entry.path().filename().string().find("escape") != std::string::npos) {
        paths.insert(entry.path().string());
      }
    }
    return paths;
  }

  ReceiveProtocol m_protocol = kPop3;
  DovecotFixture m_dovecot;
  InstallCopy m_install;
  QnHttpd m_server;
  FormSession m_session;
};

class FilingE2eTest : public FilingE2eFixture, public ::testing::WithParamInterface<FilingServer> {
 protected:
  void SetUp() override { Start(GetParam()); }
};

TEST_P(FilingE2eTest, MailboxesAreMadeRetitledRenamedAndRemoved) {
  const std::string work = Sjis("仕事");
  const struct {
    std::string command, form, notice, logLine;
  } steps[] = {
      {"CreateMailbox", "Mailbox=work", "created work", "CreateMailbox|33|work|%2"},
      // It is there already, in any letter case.
      {"CreateMailbox", "Mailbox=Work", "not created Work", "CreateMailbox|34|Work|%2"},
      {"ChangeMailboxTitle", "MailboxName=work&MailboxTitle=" + Encoded(work),
       "titled work " + work, "ChangeMailboxTitle|39|work|" + work},
      // The title is the mailbox's already, or another mailbox's.
      {"ChangeMailboxTitle", "MailboxName=WORK&MailboxTitle=" + Encoded(work),
       "not titled WORK " + work, "ChangeMailboxTitle|40|WORK|" + work},
      {"ChangeMailboxTitle", "MailboxName=work&MailboxTitle=" + Encoded(Sjis("受信箱")),
       "not titled work " + Sjis("受信箱"), "ChangeMailboxTitle|40|work|" + Sjis("受信箱")},
      // A ',' would end the name part of the title entry.
      {"ChangeMailboxTitle", "MailboxName=a%2Cb&MailboxTitle=x", "not titled a,b x",
       "ChangeMailboxTitle|40|a,b|x"},
      // Line ends neither reach the title file nor start a log line.
      {"ChangeMailboxTitle", "MailboxName=work&MailboxTitle=" + Encoded(work + "\r\n2"),
       "titled work " + work + "2", "ChangeMailboxTitle|39|work|" + work + "2"},
      {"RenameMailbox", "OldMailbox=work&NewMailbox=jobs", "renamed work to jobs",
       "RenameMailbox|37|work|jobs"},
      {"RenameMailbox", "OldMailbox=Inbox&NewMailbox=old", "not renamed Inbox to old",
       "RenameMailbox|38|Inbox|old"},
      // Nor may a mailbox become the inbox or the trash.
      {"RenameMailbox", "OldMailbox=jobs&NewMailbox=Trash", "not renamed jobs to Trash",
       "RenameMailbox|38|jobs|Trash"},
      {"RenameMailbox", "OldMailbox=trash&NewMailbox=bin", "not renamed trash to bin",
       "RenameMailbox|38|trash|bin"},
      {"RemoveMailbox", "Mailbox=INBOX", "not removed INBOX", "RemoveMailbox|36|INBOX|%2"},
      {"RemoveMailbox", "Mailbox=jobs", "removed jobs", "RemoveMailbox|35|jobs|%2"},
      {"RemoveMailbox", "Mailbox=jobs", "not removed jobs", "RemoveMailbox|36|jobs|%2"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.command + " " + step.form);
    EXPECT_EQ(Pull(step.command, step.form), step.notice);
    EXPECT_EQ(LastLogLine(), step.logLine);
    if (step.command == "RenameMailbox" && step.notice[0] == 'r') {
      // The title went with the mailbox to its new name.
      const std::string titles = UserFile("mailbox.ini");
      EXPECT_NE(titles.find("=jobs," + work + "2\r\n"), std::string::npos) << titles;
      EXPECT_EQ(titles.find("=work"), std::string::npos) << titles;
    }
  }
}

TEST_P(FilingE2eTest, MailboxListsFollowTheUsersOrder) {
  for (const char* name : {"zeta", "alpha", "mid"}) {
    ASSERT_EQ(Pull("CreateMailbox", std::string("Mailbox=") + name),
              std::string("created ") + name);
  }
  // "mid" shows as "Aaa", which sorts first among the titles.
  ASSERT_EQ(Pull("ChangeMailboxTitle", "MailboxName=mid&MailboxTitle=Aaa"), "titled mid Aaa");
  const struct {
    const char* showInboxTop;
    const char* sortMailbox;
    std::vector<std::string> order;
  } cases[] = {
      {"TRUE", "2", {"inbox", "trash", "mid", "alpha", "zeta"}},
      {"FALSE", "3", {"mid", "alpha", "zeta", "inbox", "trash"}},
      {"TRUE", "3", {"inbox", "mid", "alpha", "zeta", "trash"}},
  };
  const auto shown = [&](const char* showInboxTop, const char* sortMailbox) {
    const std::string ini = m_install.Path() + "/users/alice/userinfo.ini";
    const ProfileKeyValue values[] = {{"ShowInboxTop", showInboxTop}, {"SortMailbox", sortMailbox}};
    EXPECT_TRUE(WriteProfileStrings(ini.c_str(), "Settings", values, 2));
    return MailboxesShown();
  };
  // The trash is made by the first removal, on either store.
  const std::string uid = Listed("inbox")[3].second;
  EXPECT_EQ(shown("TRUE", "2"), (std::vector<std::string>{Inbox(), "mid", "alpha", "zeta"}));
  ASSERT_EQ(Pull("RemoveMail", "Mailbox=inbox&SeqNo=4&UID=" + uid), "code42");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.showInboxTop) + " " + c.sortMailbox);
    std::vector<std::string> order = c.order;
    std::replace(order.begin(), order.end(), std::string("inbox"), Inbox());
    EXPECT_EQ(shown(c.showInboxTop, c.sortMailbox), order);
  }
}

// The uid of each message of the inbox, by sequence number (index 0 unused).
std::vector<std::string> UidsBySeqNo(const std::vector<std::pair<std::string, std::string>>& rows) {
  std::vector<std::string> uids(rows.size() + 1);
  for (const auto& [seqNo, uid] : rows) {
    const size_t n = std::stoul(seqNo);
    if (n < uids.size()) uids[n] = uid;
  }
  return uids;
}

TEST_P(FilingE2eTest, TickedMessagesAreRemovedToTheTrash) {
  const std::vector<std::string> uid = UidsBySeqNo(Listed("inbox"));
  ASSERT_EQ(uid.size(), 6u);
  const std::string fields = "Mailbox=inbox&UserName=alice&Digest=---&Next=note.kpx&Error=note.kpx";
  // Check boxes that could pair a number with another message's id, or name
  // none: each is ignored, so nothing is ticked.
  const std::string hostile = "&ck2%2C4=" + uid[2] + "&ck4=" + uid[4] + "%2C" + uid[2] +
                              "&ck4=" + uid[4] + "%u002C" + uid[2] + "&ck=" + uid[4] +
                              "&ckx4=" + uid[4] + "&ck3=";
  EXPECT_EQ(Notice(m_session.Post("qnpull?RemoveSelectMail", fields + hostile).body), "code16");
  EXPECT_EQ(ListedSubjects("inbox"), Subjects());

  const std::string ticked = "&ck1=" + uid[1] + "&ck3=" + uid[3] + "&ck5=" + uid[5];
  EXPECT_EQ(Notice(m_session.Post("qnpull?RemoveSelectMail", fields + hostile + ticked).body),
            "code42");
  const std::vector<std::string> all = Subjects();
  EXPECT_EQ(ListedSubjects("inbox"), (std::vector<std::string>{all[1], all[3]}));
  std::vector<std::string> trash = ListedSubjects("trash");
  std::sort(trash.begin(), trash.end());
  std::vector<std::string> removed = {all[0], all[2], all[4]};
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(trash, removed);
  if (IsImap4(m_protocol)) EXPECT_EQ(m_dovecot.MessageCount("alice", OnServer("trash")), 3);
}

// With the shipped settings a logout leaves the trash as it is: what the
// user removed stays there, on the mail server too, until they empty it.
TEST_P(FilingE2eTest, LogoutLeavesTheTrashAsItIs) {
  const std::vector<std::string> uid = UidsBySeqNo(Listed("inbox"));
  ASSERT_EQ(uid.size(), 6u);
  const std::vector<std::string> removed = {Subjects()[1]};
  ASSERT_EQ(Pull("RemoveMail", "Mailbox=inbox&SeqNo=2&UID=" + uid[2]), "code42");
  ASSERT_EQ(ListedSubjects("trash"), removed);
  ASSERT_EQ(m_session.Post("qnentry?Logout", "UserName=alice&Digest=---").status, 200);
  // The session is over: its cookie reads nothing any more.
  ASSERT_EQ(ListedSubjects("inbox"), std::vector<std::string>());
  if (IsImap4(m_protocol)) EXPECT_EQ(m_dovecot.MessageCount("alice", OnServer("trash")), 1);
  ASSERT_TRUE(m_session.LogIn("alice", "s3cret"));
  EXPECT_EQ(ListedSubjects("trash"), removed);
}

TEST_P(FilingE2eTest, CopyAndMoveStopAtTheFirstRefusal) {
  const std::vector<std::string> uid = UidsBySeqNo(Listed("inbox"));
  ASSERT_EQ(uid.size(), 6u);
  const std::vector<std::string> all = Subjects();
  const std::string work = Encoded(Sjis("仕事"));
  ASSERT_EQ(Pull("CreateMailbox", "Mailbox=work"), "created work");
  ASSERT_EQ(Pull("CreateMailbox", "Mailbox=job"), "created job");
  ASSERT_EQ(Pull("ChangeMailboxTitle", "MailboxName=work&MailboxTitle=" + work),
            "titled work " + Sjis("仕事"));
  const struct {
    std::string command, form, notice;
    std::vector<std::string> inbox, work;
  } steps[] = {
      // Lists that do not pair do nothing.
      {"CopyMail", "SrcMailbox=inbox&DstMailbox=work&SeqNo=1,2&UID=" + uid[1], "code45", all, {}},
      // The destination by its title; the second message's id is wrong.
      {"CopyMail",
       "SrcMailbox=inbox&DstMailbox=" + work + "&SeqNo=1,2,3&UID=" + uid[1] + ",bogus," + uid[3],
       "code45",
       all,
       {all[0]}},
      {"MoveMail",
       "SrcMailbox=inbox&DstMailbox=work&SeqNo=4,5,2&UID=" + uid[4] + "," + uid[5] + ",bogus",
       "code47",
       {all[0], all[1], all[2]},
       {all[0], all[3], all[4]}},
      // A mailbox's name wins over a title that is the same text.
      {"ChangeMailboxTitle",
       "MailboxName=work&MailboxTitle=job",
       "titled work job",
       {all[0], all[1], all[2]},
       {all[0], all[3], all[4]}},
      {"CopyMail",
       "SrcMailbox=inbox&DstMailbox=job&SeqNo=1&UID=" + uid[1],
       "code44",
       {all[0], all[1], all[2]},
       {all[0], all[3], all[4]}},
      // The inbox by its title is the source itself.
      {"CopyMail",
       "SrcMailbox=inbox&DstMailbox=" + Encoded(Sjis("受信箱")) + "&SeqNo=1&UID=" + uid[1],
       "code41",
       {all[0], all[1], all[2]},
       {all[0], all[3], all[4]}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.command + " " + step.form);
    EXPECT_EQ(Pull(step.command, step.form), step.notice);
    EXPECT_EQ(ListedSubjects("inbox"), step.inbox);
    std::vector<std::string> filed = ListedSubjects("work"), wanted = step.work;
    std::sort(filed.begin(), filed.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(filed, wanted);
    if (IsImap4(m_protocol)) {
      EXPECT_EQ(m_dovecot.MessageCount("alice", OnServer("work")), int(step.work.size()));
    }
  }
}

// The subjects of a mailbox's saved list, sorted.
std::vector<std::string> Sorted(std::vector<std::string> subjects) {
  std::sort(subjects.begin(), subjects.end());
  return subjects;
}

// A move, copy or removal changes what both mailboxes hold: neither may go
// on showing the list it saved before, where rows name the wrong messages
// or none ("メールが確認できません").
TEST_P(FilingE2eTest, SavedListsFollowMovesCopiesAndRemovals) {
  const std::vector<std::string> all = Subjects();
  ASSERT_EQ(Pull("CreateMailbox", "Mailbox=work"), "created work");
  ASSERT_EQ(ListedSubjects("work"), std::vector<std::string>());
  std::vector<std::string> uid = UidsBySeqNo(Listed("inbox"));
  ASSERT_EQ(uid.size(), 6u);
  EXPECT_EQ(
      Pull("MoveMail", "SrcMailbox=inbox&DstMailbox=work&SeqNo=1,2&UID=" + uid[1] + "," + uid[2]),
      "code46");
  EXPECT_EQ(Sorted(ListedSubjects("work", false)), Sorted({all[0], all[1]}));
  EXPECT_EQ(Sorted(ListedSubjects("inbox", false)), Sorted({all[2], all[3], all[4]}));

  uid = UidsBySeqNo(Listed("work"));
  ASSERT_EQ(uid.size(), 3u);
  EXPECT_EQ(Pull("CopyMail", "SrcMailbox=work&DstMailbox=inbox&SeqNo=1&UID=" + uid[1]), "code44");
  const std::vector<std::string> inbox = ListedSubjects("inbox", false);
  EXPECT_EQ(inbox.size(), 4u);
  EXPECT_EQ(Sorted(ListedSubjects("work", false)), Sorted({all[0], all[1]}));

  uid = UidsBySeqNo(Listed("work"));
  EXPECT_EQ(Pull("RemoveMail", "Mailbox=work&SeqNo=2&UID=" + uid[2]), "code42");
  EXPECT_EQ(ListedSubjects("work", false).size(), 1u);
  EXPECT_EQ(ListedSubjects("inbox", false), inbox);
}

// A ',' ends the name part of a title entry: no command makes a mailbox
// whose name holds one, so no title slides onto another mailbox.
TEST_P(FilingE2eTest, NamesWithACommaAreRefused) {
  const std::string work = Sjis("仕事");
  ASSERT_EQ(Pull("CreateMailbox", "Mailbox=work"), "created work");
  ASSERT_EQ(Pull("CreateMailbox", "Mailbox=a"), "created a");
  ASSERT_EQ(Pull("ChangeMailboxTitle", "MailboxName=work&MailboxTitle=" + Encoded(work)),
            "titled work " + work);
  const std::vector<std::string> uid = UidsBySeqNo(Listed("inbox"));
  ASSERT_EQ(uid.size(), 6u);
  const std::string titles = UserFile("mailbox.ini");
  const std::vector<std::string> shown = MailboxesShown();
  const std::string message = "&SeqNo=1&UID=" + uid[1];
  const struct {
    std::string command, form, notice;
  } cases[] = {
      {"CreateMailbox", "Mailbox=a%2Cb", "not created a,b"},
      {"CreateMailbox", "Mailbox=work%2Fa%2Cb", "not created work/a,b"},
      {"RenameMailbox", "OldMailbox=work&NewMailbox=a%2Cb", "not renamed work to a,b"},
      {"RenameMailbox", "OldMailbox=work&NewMailbox=%2C", "not renamed work to ,"},
      {"CopyMail", "SrcMailbox=inbox&DstMailbox=a%2Cb" + message, "code45"},
      {"MoveMail", "SrcMailbox=inbox&DstMailbox=a%2C" + message, "code47"},
      {"ChangeMailboxTitle", "MailboxName=a%2Cb&MailboxTitle=x", "not titled a,b x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " " + c.form);
    EXPECT_EQ(Pull(c.command, c.form), c.notice);
  }
  EXPECT_EQ(UserFile("mailbox.ini"), titles);
  EXPECT_EQ(MailboxesShown(), shown);
  EXPECT_EQ(ListedSubjects("inbox"), Subjects());
  if (IsImap4(m_protocol)) {
    EXPECT_EQ(m_dovecot.MailboxNames("alice"), AllOnServer({"INBOX", "a", "work"}));
  }
}

// Names that climb out of the user's mail folders, in every mailbox
// parameter and through a title entry planted in mailbox.ini, are refused
// and nothing appears or goes anywhere.
TEST_P(FilingE2eTest, TraversalNamesTouchNothing) {
  ASSERT_EQ(Pull("CreateMailbox", "Mailbox=work"), "created work");
  const std::vector<std::string> uid = UidsBySeqNo(Listed("inbox"));
  ASSERT_EQ(uid.size(), 6u);
  m_install.Write("users/alice/mailbox.ini",
                  "[Mailbox]\r\nMailboxTitle=2\r\nMailboxTitle0=work,desk\r\n"
                  "MailboxTitle1=../../../escape,away\r\n");
  const std::set<std::string> before = PathsAround();
  const std::string message = "&SeqNo=1&UID=" + uid[1];
  const struct {
    std::string command, form, notice;
  } cases[] = {
      {"CreateMailbox", "Mailbox=..%2F..%2F..%2Fescape", "not created ../../../escape"},
      {"CreateMailbox", "Mailbox=work%2F..%2F..%2Fescape", "not created work/../../escape"},
      {"CreateMailbox", "Mailbox=%2Ftmp%2Fescape", "not created /tmp/escape"},
      {"RemoveMailbox", "Mailbox=..", "not removed .."},
      {"RemoveMailbox", "Mailbox=work%2F..", "not removed work/.."},
      {"RenameMailbox", "OldMailbox=work&NewMailbox=..%2F..%2Fescape",
       "not renamed work to ../../escape"},
      {"RenameMailbox", "OldMailbox=..%2Fwork&NewMailbox=w2", "not renamed ../work to w2"},
      {"ChangeMailboxTitle", "MailboxName=..%2Fescape&MailboxTitle=x", "not titled ../escape x"},
      {"CopyMail", "SrcMailbox=inbox&DstMailbox=..%2F..%2Fescape" + message, "code45"},
      {"MoveMail", "SrcMailbox=inbox&DstMailbox=away" + message, "code47"},
      {"MoveMail", "SrcMailbox=..%2F..%2Finbox&DstMailbox=work" + message, ""},
      {"RemoveMail", "Mailbox=..%2Finbox" + message, "code16"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " " + c.form);
    EXPECT_EQ(Pull(c.command, c.form), c.notice);
  }
  EXPECT_EQ(PathsAround(), before);
  EXPECT_EQ(ListedSubjects("inbox"), Subjects());
  if (IsImap4(m_protocol)) {
    EXPECT_EQ(m_dovecot.MailboxNames("alice"), AllOnServer({"INBOX", "work"}));
  }
}

// Over IMAP4 the mailboxes are the server's: a Japanese name and a name below
// another, made, renamed and removed through the pages, are what the server
// holds and what the mailbox list shows, and the cache folders bear the
// server's names.
class ImapFilingE2eTest : public FilingE2eFixture,
                          public ::testing::WithParamInterface<FilingServer> {
 protected:
  void SetUp() override { Start(GetParam()); }

  // The folders below the user's cache folder for the server, sorted.
  std::vector<std::string> CacheFolders() const {
    const fs::path root = m_install.Path() + "/users/alice/cache/127.0.0.1";
    std::vector<std::string> folders;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) break;
      if (it->is_directory()) folders.push_back(fs::relative(it->path(), root).string());
    }
    std::sort(folders.begin(), folders.end());
    return folders;
  }
};

TEST_P(ImapFilingE2eTest, ServerMailboxesFollowThePages) {
  const std::string japanese = Sjis("日本語のフォルダ"), renamed = Sjis("日本語の書類");
  using Names = std::vector<std::string>;
  const struct {
    std::string command, form, notice;
    Names shown;   // by the mailbox list, sorted
    Names server;  // by doveadm, in UTF-8, sorted
  } steps[] = {
      {"CreateMailbox", "Mailbox=" + Encoded(japanese), "created " + japanese,
       Names{"INBOX", japanese}, Names{"INBOX", "日本語のフォルダ"}},
      // "Work" is made on the server as the parent, and is no mailbox of its own.
      {"CreateMailbox", "Mailbox=Work%2FSub", "created Work/Sub",
       Names{"INBOX", "Work/Sub", japanese},
       Names{"INBOX", "Work", "Work/Sub", "日本語のフォルダ"}},
      {"RenameMailbox", "OldMailbox=" + Encoded(japanese) + "&NewMailbox=" + Encoded(renamed),
       "renamed " + japanese + " to " + renamed, Names{"INBOX", "Work/Sub", renamed},
       Names{"INBOX", "Work", "Work/Sub", "日本語の書類"}},
      {"RenameMailbox", "OldMailbox=Work%2FSub&NewMailbox=Work%2FDone",
       "renamed Work/Sub to Work/Done", Names{"INBOX", "Work/Done", renamed},
       Names{"INBOX", "Work", "Work/Done", "日本語の書類"}},
      {"RemoveMailbox", "Mailbox=Work%2FDone", "removed Work/Done", Names{"INBOX", renamed},
       Names{"INBOX", "Work", "日本語の書類"}},
      {"RemoveMailbox", "Mailbox=" + Encoded(renamed), "removed " + renamed, Names{"INBOX"},
       Names{"INBOX", "Work"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.command + " " + step.form);
    EXPECT_EQ(Pull(step.command, step.form), step.notice);
    Names shown = MailboxesShown();
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, step.shown);
    EXPECT_EQ(m_dovecot.MailboxNames("alice"), AllOnServer(step.server));
    // Each mailbox shown opens; the cache folders then mirror the server.
    for (const std::string& name : step.shown) {
      EXPECT_EQ(Pull("MailList", "Refresh=1&Mailbox=" + Encoded(name)), "") << name;
    }
    EXPECT_EQ(CacheFolders(), step.server);
  }
}

// Mailboxes whose names differ only in letter case are two mailboxes, each
// with a cache of its own: the list shows both, UID 1 of each opens its own
// message, whichever was opened first, and a copy into one makes its own
// saved list, not its twin's, go.
TEST_P(ImapFilingE2eTest, MailboxesDifferingInCaseKeepTheirOwnMessages) {
  const std::string names[] = {"Work", "work", "WORK/Sub", "work/Sub"};
  auto body = [](size_t i) { return "body-of-box-" + std::to_string(i) + "-end"; };
  for (size_t i = 0; i < std::size(names); ++i) {
    ASSERT_TRUE(m_dovecot.CreateMailbox("alice", OnServer(names[i])));
    const std::string message = "From: a@example.jp\r\nSubject: box " + std::to_string(i) +
                                "\r\nMessage-ID: <box" + std::to_string(i) +
                                "@example.jp>\r\n\r\n" + body(i) + "\r\n";
    ASSERT_TRUE(m_dovecot.Deliver("alice", message, OnServer(names[i])));
  }
  const std::vector<std::string> shown = MailboxesShown();
  for (const std::string& name : names) {
    EXPECT_NE(std::find(shown.begin(), shown.end(), name), shown.end()) << name;
  }
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < std::size(names); ++i) {
      SCOPED_TRACE(names[i]);
      const std::vector<std::pair<std::string, std::string>> rows = Listed(Encoded(names[i]));
      ASSERT_EQ(rows.size(), 1u);
      const std::string page =
          Page("OpenMail", "Mailbox=" + Encoded(names[i]) + "&SeqNo=" + rows[0].first +
                               "&UID=" + rows[0].second);
      for (size_t other = 0; other < std::size(names); ++other) {
        EXPECT_EQ(page.find(body(other)) != std::string::npos, other == i) << other;
      }
    }
  }
  // "work" was listed after "Work": its cache folder is the one whose name
  // is not its own.
  const std::vector<std::pair<std::string, std::string>> rows = Listed(Inbox());
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(Pull("CopyMail", "SrcMailbox=" + Inbox() + "&DstMailbox=work&SeqNo=" + rows[0].first +
                                 "&UID=" + rows[0].second),
            "code44");
  EXPECT_EQ(Listed("work", false).size(), 2u);
  EXPECT_EQ(Listed("Work", false).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Protocols, FilingE2eTest,
                         ::testing::Values(kPop3Server, kImap4Server, kPrefixedImap4Server),
                         FilingServerName());
INSTANTIATE_TEST_SUITE_P(Namespaces, ImapFilingE2eTest,
                         ::testing::Values(kImap4Server, kPrefixedImap4Server), FilingServerName());

}  // namespace
}  // namespace e2e
