/*
 * Tests of CFileLock and CLockFile. CFileLock takes a shared or exclusive lock on an open
 * descriptor and releases it on Unlock or destruction. TryLock answers kLocked, kBusy or kFailed
 * without waiting, while Lock blocks until the holder lets go. CLockFile opens or creates a lock
 * file by path and locks it, leaving folders, links and an empty path unlocked.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/file_descriptor.h"
#include "tests/support/temp_folder.h"

namespace {

using Mode = CFileLock::Mode;
using Result = CFileLock::Result;

// Two opens of one file conflict as two processes would.
class FileLockTest : public ::testing::Test {
 protected:
  // m_first creates the file, so it must be opened before m_second opens it without O_CREAT.
  // Members are initialised in declaration order, which also puts m_dir first.
  FileLockTest()
      : m_first(open(m_dir.Join("f").c_str(), O_RDWR | O_CREAT, 0600)),
        m_second(open(m_dir.Join("f").c_str(), O_RDWR)) {}
  TempFolder m_dir;
  FileDescriptor m_first, m_second;
};

struct TryCase {
  Mode held;
  Mode wanted;
  Result expected;
};

TEST_F(FileLockTest, TryLockSeesConflicts) {
  const TryCase cases[] = {
      {Mode::kShared, Mode::kShared, Result::kLocked},
      {Mode::kShared, Mode::kExclusive, Result::kBusy},
      {Mode::kExclusive, Mode::kShared, Result::kBusy},
      {Mode::kExclusive, Mode::kExclusive, Result::kBusy},
  };
  for (const TryCase& c : cases) {
    // Both locks are destroyed at the end of each iteration, so the held lock is released before
    // the next case.
    CFileLock holder, other;
    ASSERT_TRUE(holder.Lock(m_first.Get(), c.held));
    EXPECT_EQ(other.TryLock(m_second.Get(), c.wanted), c.expected);
    EXPECT_EQ(other.IsLocked(), c.expected == Result::kLocked);
  }
}

TEST_F(FileLockTest, EndingTheLockReleasesIt) {
  {
    CFileLock holder;
    ASSERT_EQ(holder.TryLock(m_first.Get(), Mode::kExclusive), Result::kLocked);
  }
  // The holder went out of scope above, so the exclusive lock on the file is free again.
  CFileLock other;
  ASSERT_EQ(other.TryLock(m_second.Get(), Mode::kExclusive), Result::kLocked);
  other.Unlock();
  EXPECT_FALSE(other.IsLocked());
  CFileLock again;
  EXPECT_EQ(again.TryLock(m_first.Get(), Mode::kExclusive), Result::kLocked);
}

TEST_F(FileLockTest, LockWaitsForTheHolder) {
  auto holder = std::make_unique<CFileLock>();
  ASSERT_TRUE(holder->Lock(m_first.Get(), Mode::kExclusive));
  std::atomic<bool> locked{false};
  std::thread waiter([&] {
    CFileLock lock;
    locked = lock.Lock(m_second.Get(), Mode::kExclusive);
  });
  // The waiter stays blocked in Lock. Resetting the unique_ptr destroys the holder, which releases
  // the lock and lets the waiter's Lock return true.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(locked);
  holder.reset();
  waiter.join();
  EXPECT_TRUE(locked);
}

TEST(FileLockFailureTest, NoDescriptorNoLock) {
  CFileLock lock;
  EXPECT_FALSE(lock.Lock(-1, Mode::kExclusive));
  EXPECT_EQ(lock.TryLock(-1, Mode::kShared), Result::kFailed);
  EXPECT_FALSE(lock.IsLocked());
}

// The lock file is a regular file opened for writing, made when missing:
// NFS grants a flock on nothing else. A folder or a link in its place is
// refused rather than followed.
TEST(LockFileTest, OnlyARegularFileOfItsOwnIsLocked) {
  TempFolder dir;
  WriteFileBytes(dir.Join("target"), "");
  ASSERT_EQ(mkdir(dir.Join("folder").c_str(), 0700), 0);
  ASSERT_EQ(symlink(dir.Join("target").c_str(), dir.Join("link").c_str()), 0);
  const struct {
    const char* name;
    bool locked;
  } cases[] = {
      {"new.lck", true}, {"target", true}, {"folder", false}, {"link", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty name stands for no path at all and must lock nothing.
    CLockFile lock(*c.name ? dir.Join(c.name) : std::string(), Mode::kExclusive);
    EXPECT_EQ(lock.IsLocked(), c.locked);
  }
  CLockFile made(dir.Join("new.lck"), Mode::kShared);
  const int fd = open(dir.Join("new.lck").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  CFileLock other;
  // The file made is the one locked: a shared holder stops an exclusive one.
  EXPECT_EQ(other.TryLock(fd, Mode::kExclusive), Result::kBusy);
  close(fd);
}

}  // namespace
