/*
 * Exercises PurgeCache on a POP3 store whose cache is built on disk inside a temporary folder,
 * with each file backdated through utimensat. SetUp creates the store and points its user and
 * cache folders into that folder. It then lays out mailbox files of chosen ages, part folders, a
 * file outside any mailbox and a directory link to an outside folder, and saves a server list
 * holding three keys. Each test calls PurgeCache with a day limit, then checks which files survive
 * and which keys ListKeys reads back.
 */
#include "login/cache_purge.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <vector>

#include "mail/mime/mime_entity.h"
#include "mail/net/pop3_server.h"
#include "mail/store/message_list.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A user's cache for the server 127.0.0.1 with messages of several ages:
//   inbox/old.mbc (4 days) with its part folder old/, inbox/new.mbc (2 days),
//   inbox/work/ a sub-mailbox, inbox/123.mbc (new) whose folder 123/ holds an
//   old file that is a part, not a mailbox; a file in the store's own folder;
//   a link to a folder outside; and the inbox's server list.
class CachePurgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_store = std::make_unique<CPop3Server>("127.0.0.1", 110, TRUE);
    ASSERT_TRUE(m_store->SetUserFolders(
        CFolderLocation(m_dir.Join("users/alice"), "../users/alice"),
        CFolderLocation(m_dir.Join("users/alice/cache"), "../users/alice/cache")));
    // With a 3-day limit the 4-day files are past it and the 2-day file is not.
    Make("inbox/old.mbc", 4);
    Make("inbox/old/part.txt", 4);
    Make("inbox/new.mbc", 2);
    Make("inbox/work/w.mbc", 4);
    // 123.mbc is only a minute old, while x.mbc inside its part folder is 9 days old; x.mbc must
    // stay until its own message is purged, so it is not handled as a mailbox file.
    Make("inbox/123.mbc", 0);
    Make("inbox/123/x.mbc", 9);
    // top.mbc lies in the store folder itself, outside every mailbox, so even at 9 days it is
    // expected to stay.
    Make("top.mbc", 9);
    fs::create_directories(m_dir.Join("outside"));
    WriteFileBytes(m_dir.Join("outside/o.mbc"), "x");
    Age(m_dir.Join("outside/o.mbc"), 9);
    // The link sits inside inbox and leads to a 9-day-old o.mbc; a purge that followed it would
    // delete a file outside the cache.
    fs::create_directory_symlink(m_dir.Join("outside"), Cache("inbox/link"));
    CMessageList list;
    // "gone" has no .mbc file, and its entry is expected to survive every purge; only entries of
    // purged messages are dropped.
    for (const char* key : {"old", "new", "gone"}) {
      auto entry = std::make_unique<CMimeEntity>();
      entry->SetKey(key);
      list.Append(std::move(entry));
    }
    ASSERT_TRUE(list.Save(Cache("inbox/$_list_$.dat").c_str(), 0, ""));
  }

  std::string Cache(const std::string& relative) const {
    return m_dir.Join("users/alice/cache/127.0.0.1/" + relative);
  }
  void Make(const std::string& relative, int daysOld) {
    fs::create_directories(fs::path(Cache(relative)).parent_path());
    WriteFileBytes(Cache(relative), "x");
    Age(Cache(relative), daysOld);
  }
  static void Age(const std::string& path, int daysOld) {
    // The extra 60 seconds keep a file clear of the exact day boundary; for daysOld 4 the time is
    // now - 345600 - 60.
    time_t when = time(nullptr) - time_t(daysOld) * 86400 - 60;
    struct timespec times[2] = {{when, 0}, {when, 0}};
    // The same time is set for both access and modification.
    utimensat(AT_FDCWD, path.c_str(), times, 0);
  }
  std::vector<std::string> ListKeys() {
    CMessageList list;
    std::vector<std::string> keys;
    // A list that fails to load gives an empty vector, so the comparing test fails instead of
    // reading nothing.
    if (!list.Load(Cache("inbox/$_list_$.dat").c_str())) return keys;
    for (int n = 0; n < list.GetCount(); ++n) keys.push_back(list.GetAt(n)->GetKey().str());
    return keys;
  }

  TempFolder m_dir;
  std::unique_ptr<CPop3Server> m_store;
};

TEST_F(CachePurgeTest, OldMessagesGoWithTheirPartsAndListEntries) {
  ASSERT_EQ(PurgeCache(*m_store, 3), 1);
  EXPECT_FALSE(fs::exists(Cache("inbox/old.mbc")));
  EXPECT_FALSE(fs::exists(Cache("inbox/old")));
  EXPECT_TRUE(fs::exists(Cache("inbox/new.mbc")));
  EXPECT_FALSE(fs::exists(Cache("inbox/work/w.mbc")));  // sub-mailboxes too
  EXPECT_TRUE(fs::exists(Cache("inbox/123.mbc")));
  EXPECT_TRUE(fs::exists(Cache("inbox/123/x.mbc")));     // a message's part folder
  EXPECT_TRUE(fs::exists(Cache("top.mbc")));             // no mailbox's file
  EXPECT_TRUE(fs::exists(m_dir.Join("outside/o.mbc")));  // a link is never followed
  // Only "old" is removed, and the remaining keys keep their order.
  EXPECT_EQ(ListKeys(), (std::vector<std::string>{"new", "gone"}));
}

TEST_F(CachePurgeTest, ZeroDaysPurgesEveryMessageAndBelowZeroNone) {
  // A negative limit still returns 1 but deletes no file and no list entry.
  ASSERT_EQ(PurgeCache(*m_store, -1), 1);
  EXPECT_TRUE(fs::exists(Cache("inbox/old.mbc")));
  EXPECT_EQ(ListKeys(), (std::vector<std::string>{"old", "new", "gone"}));

  // A limit of 0 takes even 123.mbc, which is only a minute old, and its part folder with it.
  ASSERT_EQ(PurgeCache(*m_store, 0), 1);
  for (const char* gone : {"inbox/old.mbc", "inbox/old", "inbox/new.mbc", "inbox/123.mbc",
                           "inbox/123", "inbox/work/w.mbc"}) {
    EXPECT_FALSE(fs::exists(Cache(gone))) << gone;
  }
  EXPECT_TRUE(fs::exists(Cache("top.mbc")));
  EXPECT_TRUE(fs::exists(m_dir.Join("outside/o.mbc")));
  EXPECT_EQ(ListKeys(), (std::vector<std::string>{"gone"}));
}

TEST_F(CachePurgeTest, StoreOutsideTheUsersCacheIsLeftAlone) {
  CPop3Server other("127.0.0.1", 110, TRUE);
  // Here the cache location is the user folder itself, not a folder below it.
  ASSERT_TRUE(other.SetUserFolders(CFolderLocation(m_dir.Join("users/alice"), "../users/alice"),
                                   CFolderLocation(m_dir.Join("users/alice"), "../users/alice")));
  fs::create_directories(m_dir.Join("users/alice/127.0.0.1/inbox"));
  WriteFileBytes(m_dir.Join("users/alice/127.0.0.1/inbox/keep.mbc"), "x");
  // Even with a limit of 0 the call returns 0 and the mailbox file is kept.
  EXPECT_EQ(PurgeCache(other, 0), 0);
  EXPECT_TRUE(fs::exists(m_dir.Join("users/alice/127.0.0.1/inbox/keep.mbc")));
}

}  // namespace
