// A move between mailboxes cut off at each step by a crash: the next
// operation on the store finds the note the move left and carries the move
// to its end, so the message is in the target once and nowhere else.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "base/result_codes.h"
#include "mail/mime/mime_entity.h"
#include "mail/store/local_mail_store.h"
#include "mail/store/message_key.h"
#include "mail/store/message_list.h"
#include "platform/file_lock.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class LocalMailStoreMoveTest : public ::testing::Test {
 protected:
  void SetUp() override { Prepare(); }
  // A fresh store "srv" whose inbox lists one@x and two@x, and an empty "work".
  void Prepare() {
    m_user = m_outer.Join("user");
    fs::remove_all(m_user);
    ASSERT_EQ(0, mkdir(m_user.c_str(), 0700));
    m_store = std::make_unique<CLocalMailStore>();
    ASSERT_TRUE(m_store->SetRootFolders(CFolderLocation(m_user.c_str()), "srv", TRUE));
    ASSERT_TRUE(m_store->MakeMailbox("work"));
    ASSERT_EQ(m_store->OpenMailbox("inbox"), RESULT_SUCCESS);
    WriteFileBytes(Path("inbox/.__mail__."),
                   "Message-Id: <one@x>\r\n\r\nfirst\r\n.\r\n"
                   "Message-Id: <two@x>\r\n\r\nsecond\r\n.\r\n");
    ASSERT_EQ(m_store->GetMessageList()->GetCount(), 2);
  }
  std::string Path(const std::string& relative) const { return m_user + "/srv/" + relative; }
  // The keys a mailbox lists, in order, each followed by '-' when its file is missing.
  std::string Listed(const char* mailbox) {
    CLocalMailStore view(*m_store);
    EXPECT_EQ(view.OpenMailbox(mailbox), RESULT_SUCCESS);
    std::unique_ptr<CMessageList> list = view.GetMessageList();
    std::string keys;
    for (int i = 0; list && i < list->GetCount(); ++i) {
      const std::string key = GetMessageKey(*list->GetAt(i)).str();
      keys += key + (fs::exists(Path(std::string(mailbox) + "/" + key + ".mbc")) ? " " : "- ");
    }
    return keys;
  }
  // What a move of one@x from the inbox to work writes first.
  void WriteNote() const { WriteFileBytes(Path("$_move_$.dat"), "inbox\r\nwork\r\none@x\r\n"); }

  TempFolder m_outer;
  std::string m_user;
  std::unique_ptr<CLocalMailStore> m_store;
};

TEST_F(LocalMailStoreMoveTest, AMoveCutOffAtAnyStepEndsWithTheMessageInTheTargetOnly) {
  const struct {
    const char* step;
    std::function<void(CLocalMailStore&)> cut;
  } cases[] = {
      {"before the copy", [](CLocalMailStore&) {}},
      {"after the copy",
       [](CLocalMailStore& store) { store.CopyMessage("1", "one@x", "work", false); }},
      {"after the source's file went",
       [this](CLocalMailStore& store) {
         store.CopyMessage("1", "one@x", "work", false);
         fs::remove(Path("inbox/one@x.mbc"));
       }},
      {"after the target's file only",
       [this](CLocalMailStore&) { fs::copy(Path("inbox/one@x.mbc"), Path("work/one@x.mbc")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    Prepare();
    c.cut(*m_store);
    WriteNote();
    EXPECT_EQ(Listed("inbox"), "two@x ");
    EXPECT_EQ(Listed("work"), "one@x ");
    EXPECT_FALSE(fs::exists(Path("$_move_$.dat")));
  }
}

TEST_F(LocalMailStoreMoveTest, AFinishedMoveLeavesNoNoteAndANoteOfNoMoveChangesNothing) {
  ASSERT_TRUE(m_store->CopyMessage("1", "one@x", "work", true));
  EXPECT_FALSE(fs::exists(Path("$_move_$.dat")));
  // A note naming a message the source does not list, and a cut-off note.
  for (const char* note : {"inbox\r\nwork\r\nnone@x\r\n", "inbox\r\nwork\r\n"}) {
    WriteFileBytes(Path("$_move_$.dat"), note);
    EXPECT_EQ(Listed("inbox"), "two@x ");
    EXPECT_EQ(Listed("work"), "one@x ");
  }
}

// Another node over a shared folder holds the move lock as a lock on a
// regular file (NFS takes no lock on a folder): a move waits for it.
TEST_F(LocalMailStoreMoveTest, AMoveWaitsForTheHolderOfTheStoresLockFile) {
  auto held = std::make_unique<CLockFile>(Path("$_move_$.lck"), CFileLock::Mode::kExclusive);
  ASSERT_TRUE(held->IsLocked());
  std::atomic<bool> done{false};
  bool moved = false;
  std::thread move([&] {
    moved = m_store->CopyMessage("1", "one@x", "work", true);
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(done) << "the move did not wait for the lock";
  held.reset();
  move.join();
  EXPECT_TRUE(moved);
  EXPECT_EQ(Listed("work"), "one@x ");
  EXPECT_TRUE(fs::is_regular_file(Path("$_move_$.lck")));
}

}  // namespace
