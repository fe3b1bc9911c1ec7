// The own step of each reading command, on alice's open store: what it puts
// into the page and which result and template it chooses.
#include "receive/reading_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/result_codes.h"
#include "base/user_profile.h"
#include "mail/mime/mime_entity.h"
#include "mail/net/mail_server.h"
#include "mail/store/message_list.h"
#include "platform/file_system.h"
#include "receive/download_file.h"
#include "receive/user_context_receive.h"
#include "tests/receive/receive_fixture.h"

namespace {

// Each test starts from the base fixture with three messages, u1 to u3, added in SetUp after the
// base set-up has run.
class ReadingCommandsTest : public ReceiveFixture {
 protected:
  void SetUp() override {
    ReceiveFixture::SetUp();
    AddMessage("u1", "first");
    AddMessage("u2", "second");
    AddMessage("u3", "third");
  }
};

// Returns the names in page order, or an empty vector when the page has no mailbox list.
std::vector<std::string> MailboxNames(const CTemplatePage& page) {
  std::vector<std::string> names;
  if (page.GetMailboxList()) {
    for (const CMailboxEntry& entry : *page.GetMailboxList()) names.push_back(entry.Name.str());
  }
  return names;
}

TEST_F(ReadingCommandsTest, SavedListIsUsedUnlessRefreshIsAsked) {
  const struct {
    bool refresh;
    bool asksServer;
  } cases[] = {
      {false, true},  // no saved list yet
      {false, false},
      {true, true},
  };
  // The first run has no saved list and must ask the server. The second reuses the list saved by
  // the first, and refresh forces a new listing.
  for (const auto& c : cases) {
    // Counting UIDL and LIST beforehand shows whether this case sent either command to the server.
    const int listings = m_mail->CountCommands("UIDL") + m_mail->CountCommands("LIST");
    StepBench bench(kPassword);
    ASSERT_EQ(bench.store()->OpenMailbox("inbox"), 0);
    std::unique_ptr<CMessageList> list = GetMessageList(bench.user(), c.refresh);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetCount(), 3);
    EXPECT_EQ(m_mail->CountCommands("UIDL") + m_mail->CountCommands("LIST") > listings,
              c.asksServer)
        << c.refresh;
  }
}

TEST_F(ReadingCommandsTest, MailListSortsByTheRequestOrTheSavedOrder) {
  WriteAlice("SortType=from\r\nSortReverse=TRUE\r\n");
  const struct {
    short sortType, sortReverse;
    int pageType;
    bool pageReverse;
  } cases[] = {
      {-1, 0, 2, true},  // the saved order, whatever the request's reverse flag
      {3, 1, 3, true},
      {1, 0, 1, false},
      {9, 0, 9, false},  // the page treats it as no order
  };
  // Sort type -1 takes the saved order and its reverse flag, which the first case expects as type
  // 2 reversed. Any other type is used as sent, with the request's reverse flag, so 9 passes
  // through unchanged.
  for (const auto& c : cases) {
    StepBench bench(kPassword);
    ReceivedObjects objects;
    DoMailList(bench.step(), "inbox", 1, c.sortType, c.sortReverse, 0, objects);
    EXPECT_EQ(bench.step().GetResult(), 0);
    EXPECT_TRUE(bench.step().UsesNext());
    ASSERT_TRUE(bench.page().GetMessageList());
    EXPECT_EQ(bench.page().GetMessageList()->GetCount(), 3);
    EXPECT_EQ(bench.page().GetSortType(), c.pageType) << c.sortType;
    EXPECT_EQ(bench.page().GetSortReverse(), c.pageReverse) << c.sortType;
    EXPECT_EQ(bench.page().GetMailbox(), "inbox");
    // The title file path uses backslashes under users\alice.
    EXPECT_TRUE(bench.page().GetTitleFilePath().str().find("users\\alice\\mailbox.ini") !=
                std::string::npos)
        << bench.page().GetTitleFilePath().str();
    EXPECT_FALSE(bench.page().GetMailboxList());
  }
}

TEST_F(ReadingCommandsTest, MailListOfAMailboxThatCannotBeSelectedShowsNoList) {
  StepBench bench(kPassword);
  ReceivedObjects objects;
  // A mailbox name that cannot be selected still gives result 0 and the next template, but the
  // page stays empty.
  DoMailList(bench.step(), "../elsewhere", 1, -1, 0, 1, objects);
  EXPECT_EQ(bench.step().GetResult(), 0);
  EXPECT_TRUE(bench.step().UsesNext());
  EXPECT_FALSE(bench.page().GetMessageList());
  EXPECT_FALSE(bench.page().GetMailboxList());
  EXPECT_EQ(bench.page().GetSortType(), 0);
  EXPECT_TRUE(bench.page().GetMailbox().IsEmpty());
}

TEST_F(ReadingCommandsTest, MailListWithMailboxesOrdersThemForTheUser) {
  WriteAlice("ShowInboxTop=TRUE\r\nSortMailbox=2\r\n");
  for (const char* name : {"zeta", "trash", "alpha", "draft"}) {
    std::filesystem::create_directories(m_site.Join(std::string("users/alice/127.0.0.1/") + name));
  }
  StepBench bench(kPassword);
  ReceivedObjects objects;
  DoMailList(bench.step(), "inbox", 1, -1, 0, 1, objects);
  // Inbox comes first, then draft and trash, then the remaining folders alphabetically.
  EXPECT_EQ(MailboxNames(bench.page()),
            (std::vector<std::string>{"inbox", "draft", "trash", "alpha", "zeta"}));
  ASSERT_TRUE(bench.page().GetUserProfile());
  EXPECT_EQ(bench.page().GetUserProfile()->GetSortMailbox(), 2);
}

TEST_F(ReadingCommandsTest, OpenMailLinksTheNeighboursInTheSavedList) {
  // Saves the inbox list, so neighbours come from the saved order.
  ListInbox();
  const struct {
    const char* seqNo;
    const char* uid;
    const char *previousNumber, *previousUid, *nextNumber, *nextUid;
  } cases[] = {
      {"1", "u1", "", "", "2", "u2"},
      {"2", "~", "1", "u1", "3", "u3"},  // "~" is no UID
      {"3", "u3", "2", "u2", "", ""},
  };
  for (const auto& c : cases) {
    StepBench bench(kPassword);
    ReceivedObjects objects;
    DoOpenMail(bench.step(), "inbox", c.seqNo, c.uid, 0, objects);
    EXPECT_EQ(bench.step().GetResult(), 0);
    EXPECT_TRUE(bench.step().UsesNext());
    ASSERT_TRUE(bench.page().GetMessage());
    EXPECT_EQ(bench.page().GetMessageNumber(), c.seqNo);
    // The page reports "~" as an empty UID.
    EXPECT_EQ(bench.page().GetMessageUid(), std::string(c.uid) == "~" ? "" : c.uid);
    EXPECT_EQ(bench.page().GetPreviousNumber(), c.previousNumber) << c.seqNo;
    EXPECT_EQ(bench.page().GetPreviousUid(), c.previousUid) << c.seqNo;
    EXPECT_EQ(bench.page().GetNextNumber(), c.nextNumber) << c.seqNo;
    EXPECT_EQ(bench.page().GetNextUid(), c.nextUid) << c.seqNo;
    EXPECT_TRUE(bench.page().GetUserProfile());
  }
}

// A number past the end or one that is not a number gives E_NOMAIL without the next template. An
// unselectable mailbox gives 0, also without it.
TEST_F(ReadingCommandsTest, OpenAndDisplayMailResults) {
  ListInbox();
  const struct {
    const char* mailbox;
    const char* seqNo;
    int result;
    bool next;
  } cases[] = {
      {"inbox", "2", 0, true},
      {"inbox", "9", E_NOMAIL, false},
      {"inbox", "x", E_NOMAIL, false},
      {"../elsewhere", "1", 0, false},
  };
  for (bool display : {false, true}) {
    for (const auto& c : cases) {
      StepBench bench(kPassword);
      ReceivedObjects objects;
      if (display) {
        DoDisplayMail(bench.step(), c.mailbox, c.seqNo, "~", objects);
      } else {
        DoOpenMail(bench.step(), c.mailbox, c.seqNo, "~", 1, objects);
      }
      EXPECT_EQ(bench.step().GetResult(), c.result) << display << c.seqNo;
      EXPECT_EQ(bench.step().UsesNext(), c.next) << display << c.seqNo;
      EXPECT_EQ(bench.page().GetMessage() != nullptr, c.next) << display << c.seqNo;
      if (display && c.next) {
        // One message alone: no neighbours, settings or mailboxes.
        EXPECT_TRUE(bench.page().GetPreviousNumber().IsEmpty());
        EXPECT_TRUE(bench.page().GetNextNumber().IsEmpty());
        EXPECT_FALSE(bench.page().GetUserProfile());
        EXPECT_FALSE(bench.page().GetMailboxList());
      }
      if (!display && c.next) {
        EXPECT_FALSE(MailboxNames(bench.page()).empty());
      }
    }
  }
}

TEST_F(ReadingCommandsTest, CheckNewMailCountsWhatTheSavedListLacks) {
  ListInbox();
  AddMessage("u4", "fourth");
  AddMessage("u5", "fifth");
  {
    StepBench bench(kPassword);
    DoCheckNewMail(bench.step(), "inbox");
    EXPECT_EQ(bench.step().GetResult(), 0);
    EXPECT_TRUE(bench.step().UsesNext());
    // The saved list holds three messages and the server now has five, so 5 - 3 = 2 are new.
    EXPECT_EQ(bench.page().GetNewMailCount(), 2);
    EXPECT_EQ(bench.page().GetMailbox(), "inbox");
  }
  StepBench bench(kPassword);
  // An unselectable mailbox still succeeds, with a count of 0.
  DoCheckNewMail(bench.step(), "../elsewhere");
  EXPECT_EQ(bench.step().GetResult(), 0);
  EXPECT_TRUE(bench.step().UsesNext());
  EXPECT_EQ(bench.page().GetNewMailCount(), 0);
}

TEST_F(ReadingCommandsTest, OpenFileReadsAMessageOfTheCacheAndKeepsItsRecord) {
  const std::string folder = CacheFolder() + "/127.0.0.1/inbox/u1/2";
  m_site.install().Write("users/alice/cache/127.0.0.1/inbox/u1/2/message.dat",
                         "Subject: inner\r\nMessage-Id: <inner@test>\r\n\r\nbody\r\n");
  StepBench bench(kPassword);
  ReceivedObjects objects;
  // The file name is relative to alice's cache folder.
  DoOpenFile(bench.step(), "inbox", "127.0.0.1/inbox/u1/2/message.dat", objects);
  EXPECT_EQ(bench.step().GetResult(), 0);
  EXPECT_TRUE(bench.step().UsesNext());
  ASSERT_TRUE(bench.page().GetMessage());
  CString subject;
  EXPECT_TRUE(bench.page().GetMessage()->GetHeaderValue("Subject", subject));
  EXPECT_EQ(subject, "inner");
  // Opening the file leaves a message.mbc record beside message.dat.
  EXPECT_TRUE(std::filesystem::exists(folder + "/message.mbc"));
  // The cache location URL is the file name without its ".dat" ending.
  EXPECT_EQ(bench.page().GetMessage()->GetCacheLocation().GetUrl(), "127.0.0.1/inbox/u1/2/message");
  EXPECT_TRUE(bench.page().GetUserProfile());
}

TEST_F(ReadingCommandsTest, OpenFileRefusesEveryFileOutsideTheCacheFolder) {
  m_site.install().Write("users/alice/cache2/message.dat", "Subject: sibling\r\n\r\nx\r\n");
  m_site.install().Write("outside.dat", "Subject: outside\r\n\r\nx\r\n");
  std::filesystem::create_directories(CacheFolder());
  // This link and the directory link below sit inside the cache but point outside it, so refusing
  // them shows that links are resolved before the check.
  std::filesystem::create_symlink(m_site.Join("outside.dat"), CacheFolder() + "/link.dat");
  std::filesystem::create_directory_symlink(m_site.Join("users/alice"), CacheFolder() + "/up");
  // Covers escapes with both '/' and '\', the two links, a missing file, a folder, an empty name
  // and an absolute path.
  for (const char* name :
       {"../cache2/message.dat", "../userinfo.ini", "..\\userinfo.ini", "a/../../userinfo.ini",
        "link.dat", "up/userinfo.ini", "missing.dat", "127.0.0.1", "", "/etc/passwd"}) {
    StepBench bench(kPassword);
    ReceivedObjects objects;
    DoOpenFile(bench.step(), "inbox", name, objects);
    EXPECT_EQ(bench.step().GetResult(), E_NOFILE) << name;
    EXPECT_FALSE(bench.step().UsesNext()) << name;
    EXPECT_FALSE(bench.page().GetMessage()) << name;
  }
  StepBench bench(kPassword);
  ReceivedObjects objects;
  // Unlike a bad file name, an unselectable mailbox gives 0 with no next template.
  DoOpenFile(bench.step(), "../elsewhere", "x.dat", objects);
  EXPECT_EQ(bench.step().GetResult(), 0);
  EXPECT_FALSE(bench.step().UsesNext());
}

TEST_F(ReadingCommandsTest, DownloadFilesAreUniqueAndNeverLeftHalfWritten) {
  ListInbox();
  StepBench bench(kPassword);
  ASSERT_EQ(bench.store()->OpenMailbox("inbox"), 0);
  CString first, second;
  ASSERT_TRUE(DownloadMessage(bench.user(), "1", "u1", first, TRUE));
  ASSERT_TRUE(DownloadMessage(bench.user(), "1", "u1", second, TRUE));
  // Downloading the same message twice must give two different paths.
  EXPECT_NE(first, second);
  const std::string folder = bench.store()->GetServerCache().GetFolders().current.GetPath().str();
  for (const CString& path : {first, second}) {
    // Both paths lie under the server cache's current folder and end in ".dwn".
    EXPECT_EQ(path.str().rfind(folder + "\\", 0), 0u) << path.str();
    EXPECT_EQ(path.Right(4), ".dwn");
  }
  { CDownloadFileRemover remover(first); }
  EXPECT_FALSE(fsys::IsFile(first));
  EXPECT_TRUE(fsys::IsFile(second));
  CDownloadFileRemover remover(second);

  CString path = "unchanged";
  // Message 9 does not exist, so the call fails and empties the path.
  EXPECT_FALSE(DownloadMessage(bench.user(), "9", "", path, TRUE));
  EXPECT_TRUE(path.IsEmpty());
  std::unique_ptr<CMimeEntity> message = bench.store()->GetMessage("1", "u1");
  ASSERT_TRUE(message);
  // Writing into a missing folder fails and also empties the path.
  EXPECT_FALSE(WriteDownloadFile(*message, (folder + "/missing").c_str(), "u1", path, TRUE));
  EXPECT_TRUE(path.IsEmpty());
}

}  // namespace
