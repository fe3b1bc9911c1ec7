/*
 * Exercises CLocalMailStore on a temporary user folder. Messages are delivered by writing the
 * spool file in a mailbox and calling GetMessageList, which imports the spool into per-message
 * .mbc files and the $_mail_$.dat index. The tests cover how the import handles unfinished,
 * duplicate, binary and unwritable input, full disks and damaged indexes. They also check that
 * message and mailbox operations refuse names that would leave the user folder.
 */
#include "mail/store/local_mail_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <set>

#include "base/result_codes.h"
#include "mail/mime/mime_entity.h"
#include "mail/store/message_cache.h"
#include "mail/store/message_list.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// A user folder inside an outer folder, so that a test can see that nothing
// was made beside it; the store "srv" with its inbox selected.
class LocalMailStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_user = m_outer.Join("user");
    ASSERT_EQ(0, mkdir(m_user.c_str(), 0700));
    ASSERT_TRUE(m_store.SetRootFolders(CFolderLocation(m_user.c_str()), "srv", TRUE));
    ASSERT_EQ(m_store.OpenMailbox("inbox"), RESULT_SUCCESS);
  }
  std::string Box(const std::string& name = "inbox") const { return m_user + "/srv/" + name; }
  std::string InBox(const std::string& file, const std::string& name = "inbox") const {
    return Box(name) + "/" + file;
  }
  bool Exists(const std::string& path) const { return fs::exists(path); }
  std::unique_ptr<CMessageList> List() { return m_store.GetMessageList(); }
  // Every path below a folder, relative to it.
  static std::set<std::string> Tree(const std::string& folder) {
    std::set<std::string> paths;
    // Paths are kept relative to the folder, so tests can compare a whole tree with expected names
    // or with a snapshot taken earlier.
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
      paths.insert(fs::relative(e.path(), folder).string());
    }
    return paths;
  }
  // Puts messages into the inbox through its spool; the list after it.
  std::unique_ptr<CMessageList> Deliver(const std::string& spool) {
    // The List call that follows is what takes the spool in.
    WriteFileBytes(InBox(".__mail__."), spool);
    auto list = List();
    EXPECT_TRUE(list);
    return list;
  }

  TempFolder m_outer;
  std::string m_user;
  CLocalMailStore m_store;
};

// Lines end in LF only; the store saves them with CR LF, as the tail left in the spool shows. The
// lone "." record and the unfinished last message are not imported, which leaves three messages.
const char kThreeMessages[] =
    "Message-Id: <one@x>\n"
    "Subject: first\n"
    "\n"
    "body line\n"
    ".\n"
    "Subject: no id\n"
    "\n"
    ".\n"
    ".\n"  // a "." without lines before it
    "Message-Id: <three@x>\n"
    "\n"
    "..dot stays\n"
    ".\n"
    "Subject: unfinished\n"
    "\n"
    "tail";

TEST_F(LocalMailStoreTest, SpoolImportSavesListsAndKeepsTheUnfinishedTail) {
  WriteFileBytes(InBox(".__mail__.bak"), "an earlier import");
  WriteFileBytes(InBox(".__mail__."), kThreeMessages);
  auto list = List();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->GetCount(), 3);

  struct Expected {
    int size;  // the lines' lengths plus 2 per line
    const char* subject;
  } expected[] = {{19 + 14 + 0 + 9 + 8, "first"}, {14 + 0 + 4, "no id"}, {21 + 0 + 11 + 6, ""}};
  for (int i = 0; i < 3; ++i) {
    CMimeEntity* m = list->GetAt(i);
    EXPECT_EQ(m->GetSequenceNumber(), i + 1) << "numbered by list position";
    EXPECT_EQ(m->GetSize(), expected[i].size) << i;
    EXPECT_TRUE(Exists(InBox(GetMessageKey(*m).str() + ".mbc"))) << i;
  }
  EXPECT_EQ(GetMessageKey(*list->GetAt(0)), "one@x");
  const std::string generated = GetMessageKey(*list->GetAt(1)).str();
  // The message without a Message-Id gets a generated key of eight hex digits, "@" and more.
  EXPECT_TRUE(std::regex_match(generated, std::regex("[0-9a-f]{8}@.+"))) << generated;
  EXPECT_EQ(list->GetListText(), "three@x");

  auto third = m_store.GetMessage("3", "three@x");
  ASSERT_TRUE(third);
  // The stored body keeps the doubled dot rather than dropping one.
  EXPECT_EQ(third->GetBodyLines()[0], "..dot stays");

  // The spool was taken in whole: the backup holds it, the unfinished tail
  // waits in a new spool, and the index lists what was saved.
  EXPECT_EQ(ReadFileBytes(InBox(".__mail__.bak")), kThreeMessages);
  // The tail comes back with CR LF line ends and a final CR LF added after "tail".
  EXPECT_EQ(ReadFileBytes(InBox(".__mail__.")), "Subject: unfinished\r\n\r\ntail\r\n");
  EXPECT_FALSE(Exists(InBox(".__mail__.imp")));
  CMessageList index;
  ASSERT_TRUE(index.Load(InBox("$_mail_$.dat").c_str()));
  EXPECT_EQ(index.GetCount(), 3);

  // Once its end line comes, the tail is imported; nothing is imported twice.
  WriteFileBytes(InBox(".__mail__.add"), ReadFileBytes(InBox(".__mail__.")) + ".\r\n");
  fs::remove(InBox(".__mail__."));
  list = List();
  ASSERT_EQ(list->GetCount(), 4);
  EXPECT_EQ(list->GetAt(3)->GetSize(), 19 + 0 + 4 + 6);
  EXPECT_TRUE(Exists(InBox(".__mail__.add.bak")));
  // A second listing takes nothing in again.
  EXPECT_EQ(List()->GetCount(), 4);
}

TEST_F(LocalMailStoreTest, SpoolImportDropsListedMessagesAndKeepsUnsavedOnes) {
  Deliver("Message-Id: <dup@x>\n\nfirst copy\n.\n");
  // The second delivery repeats dup@x and brings one message whose file
  // cannot be written (a folder stands in its place).
  ASSERT_EQ(0, mkdir(InBox("blocked@x.mbc").c_str(), 0700));
  const std::string spool =
      "Message-Id: <DUP@x>\n\nsecond copy\n.\n"
      "Message-Id: <blocked@x>\n\nkeep me\n.\n";
  auto list = Deliver(spool);
  // DUP@x matches the listed dup@x because keys from Message-Ids ignore case, so only the first
  // copy stays; blocked@x could not be saved.
  ASSERT_EQ(list->GetCount(), 1);
  EXPECT_EQ(m_store.GetMessage("1", "")->GetBodyLines()[0], "first copy");
  EXPECT_EQ(ReadFileBytes(InBox(".__mail__.bak")), spool) << "the spool was still taken in";
  // The unsaved message goes back to the spool in CR LF form, so the next listing retries it.
  EXPECT_EQ(ReadFileBytes(InBox(".__mail__.")), "Message-Id: <blocked@x>\r\n\r\nkeep me\r\n.\r\n");

  // Once the folder is gone, the retried spool adds blocked@x after the earlier message.
  ASSERT_EQ(0, rmdir(InBox("blocked@x.mbc").c_str()));
  list = List();
  ASSERT_EQ(list->GetCount(), 2);
  EXPECT_EQ(GetMessageKey(*list->GetAt(1)), "blocked@x");
}

// A disk that fills while a spool is taken in: the old index stays whole
// and loadable, the store says which file it could not write, the spool
// keeps what was not saved, and with room again the next list has it all.
TEST_F(LocalMailStoreTest, FullDiskKeepsTheOldIndexAndSaysWhichFileFailed) {
  std::string listed;
  for (int i = 0; i < 6; ++i) {
    listed += "Message-Id: <old" + std::to_string(i) + "@x>\nSubject: " + std::string(200, 's') +
              "\n\nbody\n.\n";
  }
  ASSERT_EQ(Deliver(listed)->GetCount(), 6);
  // The index size is the file-size limit for the first case: the small message file fits under
  // it, but the index rewritten with one more entry goes over.
  const rlim_t indexSize = fs::file_size(InBox("$_mail_$.dat"));
  const struct {
    const char* name;
    rlim_t room;
    std::string spool;
    int code;
    int shown;  // the new messages the list shows
  } cases[] = {
      // The new message's file fits; the index, one entry longer, does not.
      {"index", indexSize, "Message-Id: <small@x>\n\nsmall\n.\n", E_NOMAILBOX, 1},
      {"message file", indexSize + 4096,
       "Message-Id: <large@x>\n\n" + std::string(8000, 'x') + "\n.\n", E_OPENMAILFILE, 0},
  };
  int expected = 6;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(InBox(".__mail__."), c.spool);
    const std::string index = ReadFileBytes(InBox("$_mail_$.dat"));
    // RunWithFileSizeLimit caps the size of files written inside the lambda; an empty result fails
    // the case. The lambda reports the write failure code and the count the list shows, as one
    // string.
    std::optional<std::string> outcome = RunWithFileSizeLimit(c.room, [&] {
      std::unique_ptr<CMessageList> list = List();
      return std::to_string(m_store.TakeWriteFailure()) + " " +
             std::to_string(list ? list->GetCount() : 0);
    });
    ASSERT_TRUE(outcome);
    // expected counts the messages saved so far: 6 before the first case and 7 before the second,
    // since each case ends with a successful listing.
    EXPECT_EQ(*outcome, std::to_string(c.code) + " " + std::to_string(expected + c.shown));
    // The index is byte for byte the same as before the failed listing.
    EXPECT_EQ(ReadFileBytes(InBox("$_mail_$.dat")), index);
    CMessageList old;
    EXPECT_TRUE(old.Load(InBox("$_mail_$.dat").c_str()));
    EXPECT_EQ(old.GetCount(), expected);
    // A name containing ".~" is taken as a half-written file, and none may remain after a failed
    // write.
    for (const std::string& name : Tree(Box())) {
      EXPECT_EQ(name.find(".~"), std::string::npos) << "a half-written file stayed: " << name;
    }

    // Without the limit the same spool is listed again; the failure code is now success and the
    // saved index holds the new message.
    std::unique_ptr<CMessageList> list = List();
    EXPECT_EQ(m_store.TakeWriteFailure(), RESULT_SUCCESS);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetCount(), ++expected);
    ASSERT_TRUE(old.Load(InBox("$_mail_$.dat").c_str()));
    EXPECT_EQ(old.GetCount(), expected);
  }
}

TEST_F(LocalMailStoreTest, MessageIdsThatCannotBeFileNamesGetGeneratedIds) {
  // A Message-Id holding "../", or "\" and ":", cannot be a file name, so each of these messages
  // gets a generated key; the header keeps its original value.
  auto list = Deliver(
      "Message-Id: <../../../evil@x>\n\n.\n"
      "Message-Id: <a\\b:c@x>\n\n.\n");
  ASSERT_EQ(list->GetCount(), 2);
  std::set<std::string> files;
  for (int i = 0; i < 2; ++i) {
    const std::string key = GetMessageKey(*list->GetAt(i)).str();
    EXPECT_TRUE(std::regex_match(key, std::regex("[0-9a-f]{8}@.+"))) << key;
    files.insert(key + ".mbc");
  }
  EXPECT_EQ(files.size(), 2u) << "each its own id";
  for (const std::string& file : files) EXPECT_TRUE(Exists(InBox(file)));
  EXPECT_EQ(Tree(m_outer.path()).count("evil@x.mbc"), 0u);
  EXPECT_EQ(m_store.GetMessage("1", "")->FindHeader("Message-Id")->GetStoredValue(),
            "<../../../evil@x>");
}

TEST_F(LocalMailStoreTest, BinarySpoolsStayAndNulBytesLaterOnBecomeBlanks) {
  const char bytes[] = "Subject: a\n\n\0\x01\x02\n.\n";
  const std::string binary(bytes, sizeof bytes - 1);
  WriteFileBytes(InBox(".__mail__."), binary);
  // A NUL near the start makes the spool count as binary: nothing is imported and the file is left
  // as it was.
  EXPECT_EQ(List()->GetCount(), 0);
  EXPECT_EQ(ReadFileBytes(InBox(".__mail__.")), binary) << "left for the next listing";

  // Past the part a spool is sniffed by, a NUL is only a byte of a line.
  std::string late = "Message-Id: <late@x>\n\n";
  // Forty text lines push the NUL past the start of the spool that is checked for binary bytes.
  for (int i = 0; i < 40; ++i) late += "a line of text that takes some room.\n";
  late += std::string("nul\0here\n.\n", 11);
  WriteFileBytes(InBox(".__mail__."), late);
  ASSERT_EQ(List()->GetCount(), 1);
  auto message = m_store.GetMessage("1", "late@x");
  ASSERT_TRUE(message);
  // Index 40 is the line after the forty filler lines; its NUL became a space.
  EXPECT_EQ(message->GetBodyLines()[40], "nul here");
}

TEST_F(LocalMailStoreTest, AnImportThatDidNotFinishIsTakenInFirst) {
  // The work file of an interrupted import, and a spool delivered since.
  WriteFileBytes(InBox(".__mail__.imp"), "Message-Id: <old@x>\n\n.\n");
  WriteFileBytes(InBox(".__mail__."), "Message-Id: <new@x>\n\n.\n");
  auto list = List();
  // The .imp file of the interrupted import is taken in before the new spool, so old@x comes
  // first.
  ASSERT_EQ(list->GetCount(), 2);
  EXPECT_EQ(GetMessageKey(*list->GetAt(0)), "old@x");
  EXPECT_EQ(GetMessageKey(*list->GetAt(1)), "new@x");
  EXPECT_FALSE(Exists(InBox(".__mail__.imp")));
  EXPECT_FALSE(Exists(InBox(".__mail__.")));
}

TEST_F(LocalMailStoreTest, GetMessageFindsBySequenceNumberAndMarksRead) {
  Deliver("Message-Id: <Mixed@X>\nStatus: U\n\nbody\n.\n");
  // Sequence numbers that are zero, past the single message, negative, not all digits, empty or
  // too large find nothing.
  for (const char* seq : {"0", "2", "-1", "1x", "", "99999999999"}) {
    EXPECT_FALSE(m_store.GetMessage(seq, "")) << seq;
  }
  // A key that is given must match the message; "other@x" does not.
  EXPECT_FALSE(m_store.GetMessage("1", "other@x"));
  // Status: U leaves the message unread until it is fetched.
  EXPECT_EQ(List()->GetAt(0)->GetReadStatus(), 0);
  auto message = m_store.GetMessage("1", "mixed@x");  // keys from Message-Ids ignore case
  ASSERT_TRUE(message);
  EXPECT_EQ(message->GetSequenceNumber(), 1);
  EXPECT_EQ(List()->GetAt(0)->GetReadStatus(), 1) << "the index is marked";
  auto again = std::make_unique<CMimeEntity>();
  // Loads the .mbc file by its original-case key to see that the read mark was saved in the file
  // as well.
  ASSERT_TRUE(LoadMessageCache(*again, Box().c_str(), "Mixed@X"));
  EXPECT_EQ(again->GetReadState(), 1) << "the message file is marked";

  // A store of a POP server's unique ids compares them exactly.
  m_store.SetKeyMatch(KeyMatch::kExact);
  EXPECT_FALSE(m_store.GetMessage("1", "mixed@x"));
  EXPECT_TRUE(m_store.GetMessage("1", "Mixed@X"));
}

TEST_F(LocalMailStoreTest, AMissingOrUnreadableIndexIsRebuiltFromTheMessageFiles) {
  Deliver("Message-Id: <a@x>\n\n.\nMessage-Id: <b@x>\n\n.\n");
  // The damages are no index, a text file and a short binary file; each time the list is rebuilt
  // from the .mbc files, with a@x first, and written back.
  for (const char* damage : {"", "garbage", "\x01\x01\x00\x00\x00\x00"}) {
    SCOPED_TRACE(damage);
    fs::remove(InBox("$_mail_$.dat"));
    if (*damage) WriteFileBytes(InBox("$_mail_$.dat"), damage);
    auto list = List();
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(GetMessageKey(*list->GetAt(0)), "a@x");
    CMessageList index;
    EXPECT_TRUE(index.Load(InBox("$_mail_$.dat").c_str())) << "the rebuilt index is saved";
  }
}

TEST_F(LocalMailStoreTest, DeleteMovesToTrashAndDeletesThereForGood) {
  Deliver("Message-Id: <m@x>\n\nhello\n.\n");
  // Deleting outside the trash moves the .mbc file into the trash mailbox and drops it from the
  // inbox list.
  ASSERT_TRUE(m_store.DeleteMessage("1", "m@x"));
  EXPECT_FALSE(Exists(InBox("m@x.mbc")));
  EXPECT_EQ(List()->GetCount(), 0);
  EXPECT_TRUE(Exists(InBox("m@x.mbc", "trash")));

  ASSERT_EQ(m_store.OpenMailbox("trash"), RESULT_SUCCESS);
  ASSERT_EQ(List()->GetCount(), 1);
  // In the trash a delete removes the file; a second delete fails, as there is no message 1 any
  // more.
  ASSERT_TRUE(m_store.DeleteMessage("1", ""));
  EXPECT_FALSE(Exists(InBox("m@x.mbc", "trash")));
  EXPECT_EQ(List()->GetCount(), 0);
  EXPECT_FALSE(m_store.DeleteMessage("1", ""));
}

TEST_F(LocalMailStoreTest, CopyAndMoveRemoveNothingBeforeTheCopyIsSaved) {
  Deliver("Message-Id: <m@x>\n\nhello\n.\n");
  // FALSE asks for a copy; the later calls with TRUE ask for a move.
  ASSERT_TRUE(m_store.CopyMessage("1", "m@x", "work", FALSE));
  EXPECT_TRUE(Exists(InBox("m@x.mbc")));
  EXPECT_TRUE(Exists(InBox("m@x.mbc", "work")));
  ASSERT_TRUE(m_store.CopyMessage("1", "m@x", "work", FALSE)) << "already there";

  // Into its own mailbox a move is no move at all.
  ASSERT_TRUE(m_store.CopyMessage("1", "m@x", "inbox", TRUE));
  EXPECT_TRUE(Exists(InBox("m@x.mbc")));

  // The target lists the message but lost its file: it is copied again
  // before the source goes.
  fs::remove(InBox("m@x.mbc", "work"));
  ASSERT_TRUE(m_store.CopyMessage("1", "m@x", "work", TRUE));
  EXPECT_FALSE(Exists(InBox("m@x.mbc")));
  ASSERT_EQ(m_store.OpenMailbox("work"), RESULT_SUCCESS);
  auto list = List();
  ASSERT_EQ(list->GetCount(), 1);
  EXPECT_EQ(m_store.GetMessage("1", "m@x")->GetBodyLines()[0], "hello");

  // A copy that cannot be saved leaves the source as it was.
  ASSERT_EQ(0, mkdir((m_user + "/srv/full").c_str(), 0700));
  ASSERT_EQ(0, mkdir((m_user + "/srv/full/m@x.mbc").c_str(), 0700));
  EXPECT_FALSE(m_store.CopyMessage("1", "m@x", "full", TRUE));
  EXPECT_TRUE(Exists(InBox("m@x.mbc", "work")));
  EXPECT_EQ(List()->GetCount(), 1);
}

TEST_F(LocalMailStoreTest, EmptyFolderDeletesMessagesAndIndexButKeepsSpools) {
  Deliver("Message-Id: <m@x>\n\n.\n");
  WriteFileBytes(InBox(".__mail__.add"), std::string(3000, '\x01'));  // stays: binary
  WriteFileBytes(InBox("notes.txt"), "x");
  ASSERT_TRUE(m_store.EmptyMailbox("inbox"));
  // Only the message file and the index go; the .add spool, the .bak left by Deliver and a file
  // the store does not own remain.
  EXPECT_EQ(Tree(Box()), (std::set<std::string>{".__mail__.add", ".__mail__.bak", "notes.txt"}));
  // Emptying a mailbox that does not exist counts as success.
  EXPECT_TRUE(m_store.EmptyMailbox("none"));
}

TEST_F(LocalMailStoreTest, FolderOperations) {
  ASSERT_TRUE(m_store.MakeMailbox("work/2024"));
  ASSERT_TRUE(m_store.MakeMailbox("trash"));
  // Neither .hidden nor the symlink is listed.
  ASSERT_EQ(0, mkdir((m_user + "/srv/.hidden").c_str(), 0700));
  fs::create_directory_symlink(m_outer.path(), m_user + "/srv/link");
  auto tree = m_store.GetMailboxTree();
  ASSERT_TRUE(tree);
  std::vector<std::string> names;
  for (const CMailboxEntry& e : *tree) {
    names.push_back(std::to_string(e.Index) + ":" + e.Name.str());
    EXPECT_EQ(e.Attributes, CMailboxEntry::kSelectable);
  }
  // Index is the position among siblings, so work/2024 is 0 under work, and it follows its parent.
  EXPECT_EQ(names, (std::vector<std::string>{"0:inbox", "1:trash", "2:work", "0:work/2024"}));

  // Renaming onto an existing mailbox moves nothing.
  WriteFileBytes(InBox("keep.mbc", "work"), "x");
  EXPECT_FALSE(m_store.ChangeMailboxName("work", "trash"));
  // Names clash regardless of case, so TRASH is refused too, yet "work" to "Work" is allowed as a
  // change of case only.
  EXPECT_FALSE(m_store.ChangeMailboxName("work", "TRASH"));
  EXPECT_FALSE(m_store.ChangeMailboxName("none", "other"));
  EXPECT_TRUE(Exists(InBox("keep.mbc", "work")));
  ASSERT_TRUE(m_store.ChangeMailboxName("work", "Work"));
  ASSERT_TRUE(m_store.ChangeMailboxName("Work", "old"));
  EXPECT_TRUE(Exists(InBox("keep.mbc", "old")));

  // A mailbox goes only when it holds no message; a left-over index does not count.
  EXPECT_FALSE(m_store.DeleteMailbox("old"));
  fs::remove(InBox("keep.mbc", "old"));
  EXPECT_FALSE(m_store.DeleteMailbox("old")) << "it still holds a mailbox";
  WriteFileBytes(InBox("$_mail_$.dat", "old/2024"), "x");
  EXPECT_TRUE(m_store.DeleteMailbox("old/2024"));
  // With its child gone, old can be deleted, and deleting it again fails.
  EXPECT_TRUE(m_store.DeleteMailbox("old"));
  EXPECT_FALSE(Exists(Box("old")));
  EXPECT_FALSE(m_store.DeleteMailbox("old"));
}

TEST_F(LocalMailStoreTest, NamesThatLeaveTheUserFolderAreRefused) {
  Deliver("Message-Id: <m@x>\n\n.\n");
  ASSERT_EQ(0, mkdir((m_user + "/srv/sub").c_str(), 0700));
  fs::create_directory_symlink(m_outer.path(), m_user + "/srv/link");
  const std::set<std::string> before = Tree(m_outer.path());
  // Parent steps, backslashes, colons, absolute or doubled slashes, a trailing slash, hidden
  // names, the symlink, the empty name and a control character are each refused by every operation
  // below.
  const char* names[] = {"../x", "a/../../b", "..",   ".",      "\\",   "a\\b",
                         ":",    "c:x",       "/abs", "a//b",   "a/",   ".hidden",
                         "link", "link/x",    "",     "sub/..", "x\x01"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // The empty name is not tried with OpenMailbox.
    if (*name) {
      EXPECT_EQ(m_store.OpenMailbox(name), E_NOMAILBOX);
    }
    EXPECT_FALSE(m_store.MakeMailbox(name));
    EXPECT_FALSE(m_store.DeleteMailbox(name));
    EXPECT_FALSE(m_store.EmptyMailbox(name));
    EXPECT_FALSE(m_store.ChangeMailboxName("sub", name));
    EXPECT_FALSE(m_store.ChangeMailboxName(name, "new"));
    EXPECT_FALSE(m_store.CopyMessage("1", "", name, TRUE));
  }
  // No operation changed anything under the outer folder.
  EXPECT_EQ(Tree(m_outer.path()), before);
  EXPECT_EQ(m_store.GetCurrentMailboxName(), "inbox") << "a refused name selects nothing";
  EXPECT_EQ(List()->GetCount(), 1);
}

TEST_F(LocalMailStoreTest, AViewCopiesTheStorePartAndStartsWithoutAnIndexPath) {
  Deliver("Message-Id: <m@x>\n\n.\n");
  m_store.SetCacheMode(1);
  m_store.SetCacheParam("param");
  // The copy takes the store name, the selected mailbox and the cache settings from m_store.
  CLocalMailStore view(m_store);
  EXPECT_EQ(view.GetStoreName(), "srv");
  EXPECT_EQ(view.GetCurrentMailboxName(), "inbox");
  EXPECT_EQ(view.GetCacheMode(), 1);
  EXPECT_EQ(view.GetCacheParam(), "param");
  // GetPath joins store and mailbox with a backslash, GetUrl with a slash.
  EXPECT_EQ(view.GetCurrentMailboxLocation().GetPath(), "srv\\inbox");
  EXPECT_EQ(view.GetCurrentMailboxLocation().GetUrl(), "srv/inbox");
  ASSERT_EQ(view.GetMessageList()->GetCount(), 1);
  ASSERT_EQ(view.OpenDefaultMailbox(), RESULT_SUCCESS);
  // OpenDefaultMailbox selects the store root: the mailbox name is empty and the current folder is
  // the store root.
  EXPECT_EQ(view.GetCurrentMailboxName(), "");
  EXPECT_EQ(view.GetFolders().current.GetPath(), view.GetFolders().storeRoot.GetPath());
}

}  // namespace
