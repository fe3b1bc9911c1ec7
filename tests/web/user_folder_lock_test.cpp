#include "web/user_folder_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/temp_folder.h"
#include "web/session_lock.h"
#include "web/store_lock.h"

namespace {

// A second request of the same user, on another descriptor as another
// process or machine would have, waits for the store until the first one has
// let it go; the session record stays open to both meanwhile, as logout
// needs it while it holds the store.
TEST(UserFolderLockTest, AUsersStoreIsHeldByOneRequestAtATime) {
  TempFolder user;
  auto first = std::make_unique<CStoreLock>(user.path().c_str());
  ASSERT_TRUE(first->IsLocked());
  std::atomic<bool> taken(false);
  std::thread second([&] {
    CStoreLock lock(user.path().c_str());
    taken = lock.IsLocked();
  });
  {
    CSessionLock record(user.path().c_str(), CFileLock::Mode::kExclusive);
    EXPECT_TRUE(record.IsLocked());
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(taken);
  first.reset();
  second.join();
  EXPECT_TRUE(taken);
}

// Requests that only read what the store saved share it; a request that may
// write waits for every reader, and readers wait for a writer.
TEST(UserFolderLockTest, ReadersShareTheStoreAndWritersHoldItAlone) {
  using Mode = CFileLock::Mode;
  const struct {
    Mode held, wanted;
    bool waits;
  } cases[] = {
      {Mode::kShared, Mode::kShared, false},
      {Mode::kShared, Mode::kExclusive, true},
      {Mode::kExclusive, Mode::kShared, true},
      {Mode::kExclusive, Mode::kExclusive, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.held) * 2 + int(c.wanted));
    TempFolder user;
    auto first = std::make_unique<CStoreLock>(user.path().c_str(), c.held);
    ASSERT_TRUE(first->IsLocked());
    std::atomic<bool> taken(false);
    std::thread second([&] { taken = CStoreLock(user.path().c_str(), c.wanted).IsLocked(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(taken.load(), !c.waits);
    first.reset();
    second.join();
    EXPECT_TRUE(taken);
  }
}

// The locks are private regular files of the user's folder: none is made
// for a user without a folder, and a link planted at a lock's name is not
// followed out of the folder.
TEST(UserFolderLockTest, LocksArePrivateFilesOfTheUsersFolder) {
  const struct {
    const char* name;
    std::function<bool(const std::string&)> lock;
  } kinds[] = {
      {CStoreLock::kFileName,
       [](const std::string& folder) { return CStoreLock(folder.c_str()).IsLocked(); }},
      {CSessionLock::kFileName,
       [](const std::string& folder) {
         return CSessionLock(folder.c_str(), CFileLock::Mode::kShared).IsLocked();
       }},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    TempFolder root;
    const std::string user = root.Join("alice");
    EXPECT_FALSE(kind.lock(user));
    EXPECT_NE(access(user.c_str(), F_OK), 0);

    ASSERT_EQ(mkdir(user.c_str(), 0700), 0);
    EXPECT_TRUE(kind.lock(user));
    struct stat st;
    ASSERT_EQ(lstat((user + "/" + kind.name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string planted = root.Join("bob");
    ASSERT_EQ(mkdir(planted.c_str(), 0700), 0);
    ASSERT_EQ(symlink(root.Join("outside").c_str(), (planted + "/" + kind.name).c_str()), 0);
    EXPECT_FALSE(kind.lock(planted));
    EXPECT_NE(access(root.Join("outside").c_str(), F_OK), 0);
  }
}

}  // namespace
