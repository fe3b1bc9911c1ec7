// Two qnhttpd processes over one installation folder, as two machines over a
// shared folder: a session begun on one node holds on the other behind a
// round-robin nginx, and both nodes taking in and filing one user's POP3
// mail at once lose and duplicate nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "mail/store/message_list.h"
#include "platform/profile.h"
#include "tests/e2e/http_harness.h"
#include "tests/e2e/receive_account.h"
#include "tests/support/dovecot_fixture.h"
#include "tests/support/nginx_fixture.h"
#include "tests/support/temp_folder.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const char kMessages[] =
    "[Messages]\r\n"
    "E_INVALIDPARAMETER=code16\r\nE_NOMAIL=code31\r\nE_NOMAILBOX=code12\r\n"
    "I_CREATEMAILBOX=code33\r\nI_MOVEMAIL=code46\r\nE_MOVEMAIL=code47\r\n";
// One line a message: "row|seqNo|uid|subject".
const char kRows[] =
    "<!--%REPEAT_MESSAGE%-->\r\n"
    "row|<!--%RcvMsg_SeqNo%-->|<!--%RcvMsg_UID%-->|<!--%RcvMsg_Subject%-->\r\n"
    "<!--%REPEATDONE_MESSAGE%-->\r\n";
const char* const kMailboxes[] = {"inbox", "work", "done", "trash"};

std::string Marker(int n) {
  char text[16];
  snprintf(text, sizeof text, "marker-%03d", n);
  return text;
}

std::string MessageWith(const std::string& marker) {
  return "From: Bob <bob@example.com>\r\nTo: alice@example.com\r\nSubject: " + marker +
         "\r\nMessage-ID: <" + marker +
         "@example.com>\r\n"
         "Date: Mon, 14 Dec 2026 10:00:00 +0900\r\n\r\nThe body of " +
         marker + ".\r\n";
}

struct Row {
  std::string seqNo, uid, subject;
};

class TwoNodesE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!DovecotFixture::IsInstalled()) GTEST_SKIP() << "dovecot is not installed";
    ASSERT_TRUE(m_dovecot.AddUser("alice", "s3cret"));
    std::string error;
    ASSERT_TRUE(m_dovecot.Start(&error)) << error;
    m_install.Write("message.ini", kMessages);
    m_install.Write("qnshare.ini", "[Settings]\r\nAllowAddNewUser=TRUE\r\n");
    m_install.Write("_default/_system/htmlform/note.kpx", "<!--%AnyMessage%-->");
    m_install.Write("_default/_system/htmlform/rows.kpx", kRows);
    ASSERT_TRUE(PointNewUsersAt(m_install.Path(), kPop3, m_dovecot));
    for (QnHttpd& node : m_nodes) {
      ASSERT_TRUE(node.Start(m_install.Path(), RealModuleDir())) << node.Log();
    }
  }

  void Deliver(int first, int count) {
    for (int n = first; n < first + count; ++n) {
      ASSERT_TRUE(m_dovecot.Deliver("alice", MessageWith(Marker(n))));
    }
  }

  // A command of alice's on one node (its port), with her session cookie:
  // the page, without its last line end.
  std::string Pull(uint16_t port, const std::string& command, const std::string& form) const {
    FormSession session = m_session;
    session.SetPort(port);
    const std::string next = form.find("Next=") == std::string::npos ? "Next=note.kpx&" : "";
    std::string page =
        session.Post("qnpull?" + command, "UserName=alice&Digest=---&Error=note.kpx&" + next + form)
            .body;
    while (!page.empty() && (page.back() == '\n' || page.back() == '\r')) page.pop_back();
    return page;
  }
  std::vector<Row> List(uint16_t port, const std::string& mailbox, bool refresh) const {
    const std::string page =
        Pull(port, "MailList",
             "SortType=0&Next=rows.kpx&Refresh=" + std::string(refresh ? "1" : "0") +
                 "&Mailbox=" + mailbox);
    static const std::regex kRow("row\\|(\\d+)\\|([^|]*)\\|([^\r]*)");
    std::vector<Row> rows;
    for (std::sregex_iterator it(page.begin(), page.end(), kRow), end; it != end; ++it) {
      rows.push_back({(*it)[1], (*it)[2], (*it)[3]});
    }
    return rows;
  }
  // Moves the first message the list shows, if any.
  void MoveFirst(uint16_t port, const std::string& from, const std::string& to,
                 bool refresh) const {
    const std::vector<Row> rows = List(port, from, refresh);
    if (rows.empty()) return;
    Pull(port, "MoveMail",
         "SrcMailbox=" + from + "&DstMailbox=" + to + "&SeqNo=" + rows[0].seqNo +
             "&UID=" + rows[0].uid);
  }

  // Every index file under alice's folder, with the message files beside it.
  struct IndexFolder {
    std::string path;
    bool loads;
    int listed, files;
  };
  std::vector<IndexFolder> IndexFolders() const {
    std::vector<IndexFolder> folders;
    const fs::path user = fs::path(m_install.Path()) / "users" / "alice";
    for (const auto& entry : fs::recursive_directory_iterator(user)) {
      if (entry.path().filename() != "$_mail_$.dat") continue;
      CMessageList list;
      IndexFolder folder{entry.path().string(), list.Load(entry.path().c_str()), 0, 0};
      folder.listed = list.GetCount();
      for (const auto& file : fs::directory_iterator(entry.path().parent_path())) {
        folder.files += file.path().extension() == ".mbc";
      }
      folders.push_back(folder);
    }
    return folders;
  }

  DovecotFixture m_dovecot;
  InstallCopy m_install;
  QnHttpd m_nodes[2];
  FormSession m_session;
};

// How many lines of a node's access log name the command.
int CommandLines(const QnHttpd& node, const std::string& command) {
  const std::string log = node.Log();
  int lines = 0;
  for (size_t at = log.find(" " + command + " "); at != std::string::npos;
       at = log.find(" " + command + " ", at + 1)) {
    ++lines;
  }
  return lines;
}

TEST_F(TwoNodesE2eTest, ASessionBegunOnOneNodeHoldsOnTheOther) {
  if (!NginxFixture::IsInstalled()) GTEST_SKIP() << "nginx is not installed";
  NginxFixture nginx;
  std::string error;
  ASSERT_TRUE(nginx.Start({m_nodes[0].Port(), m_nodes[1].Port()}, &error)) << error;
  Deliver(0, 1);
  m_session.SetPort(nginx.Port());
  ASSERT_TRUE(m_session.LogIn("alice", "s3cret")) << nginx.Log();
  // Six lists, three per node: the log line of a node's last request may be
  // written just after its answer reached us, so two per node are certain.
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const std::vector<Row> rows = List(nginx.Port(), "inbox", i == 0);
    ASSERT_EQ(rows.size(), 1u) << nginx.Log();
    EXPECT_EQ(rows[0].subject, Marker(0));
  }
  // The login landed on one node, and the lists on both.
  EXPECT_EQ(CommandLines(m_nodes[0], "Login") + CommandLines(m_nodes[1], "Login"), 1);
  EXPECT_GE(CommandLines(m_nodes[0], "MailList"), 2) << m_nodes[0].Log();
  EXPECT_GE(CommandLines(m_nodes[1], "MailList"), 2) << m_nodes[1].Log();
}

// Rounds of both nodes at once taking in new mail from the server and moving
// messages between the inbox and two mailboxes, in opposite directions: at
// the end each message is in exactly one mailbox, the server holds exactly
// those of the inbox, and every index lists exactly its folder's files.
TEST_F(TwoNodesE2eTest, BothNodesFilingOneUsersMailLoseAndDuplicateNothing) {
  constexpr int kRounds = 4, kPerRound = 4;
  m_session.SetPort(m_nodes[0].Port());
  ASSERT_TRUE(m_session.LogIn("alice", "s3cret"));
  ASSERT_EQ(Pull(m_nodes[0].Port(), "CreateMailbox", "Mailbox=work"), "code33");
  ASSERT_EQ(Pull(m_nodes[1].Port(), "CreateMailbox", "Mailbox=done"), "code33");
  const uint16_t a = m_nodes[0].Port(), b = m_nodes[1].Port();
  for (int round = 0; round < kRounds; ++round) {
    Deliver(round * kPerRound, kPerRound);
    // On each node one request stream takes in and files new mail, another
    // moves filed mail back and forth, against the other node's.
    std::vector<std::thread> streams;
    streams.emplace_back([&] {
      for (int i = 0; i < 3; ++i) MoveFirst(a, "inbox", "work", true);
    });
    streams.emplace_back([&] {
      for (int i = 0; i < 3; ++i) MoveFirst(b, "inbox", "done", true);
    });
    streams.emplace_back([&] {
      for (int i = 0; i < 4; ++i) MoveFirst(a, "work", "done", false);
    });
    streams.emplace_back([&] {
      for (int i = 0; i < 4; ++i) MoveFirst(b, "done", "work", false);
    });
    for (std::thread& stream : streams) stream.join();
  }
  std::map<std::string, std::vector<std::string>> where;  // marker -> mailboxes
  int inbox = 0, filed = 0;
  for (const char* mailbox : kMailboxes) {
    for (const Row& row : List(a, mailbox, mailbox == std::string("inbox"))) {
      where[row.subject].push_back(mailbox);
      (mailbox == std::string("inbox") ? inbox : filed) += 1;
    }
  }
  EXPECT_GT(filed, 0);  // the moves did happen
  for (int n = 0; n < kRounds * kPerRound; ++n) {
    const std::vector<std::string>& found = where[Marker(n)];
    EXPECT_EQ(found.size(), 1u) << Marker(n) << " in " << ::testing::PrintToString(found);
  }
  EXPECT_EQ(where.size(), size_t(kRounds * kPerRound));
  EXPECT_EQ(m_dovecot.MessageCount("alice"), inbox);
  const std::vector<IndexFolder> indexes = IndexFolders();
  EXPECT_GE(indexes.size(), 3u);
  for (const IndexFolder& folder : indexes) {
    SCOPED_TRACE(folder.path);
    EXPECT_TRUE(folder.loads || folder.files == 0);
    EXPECT_EQ(folder.listed, folder.files);
  }
}

}  // namespace
}  // namespace e2e
