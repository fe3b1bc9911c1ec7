/*
 * Tests CReplacementFile, which writes new content under a temporary name and puts it in place of
 * the target only when Commit or CommitNew is called. Open takes a visibility and exposes a
 * stream, while OpenOnDisk takes a mode and exposes a descriptor. Every test reads the target's
 * bytes afterwards, and most also check its mode and count the folder's entries, so a leftover
 * temporary name fails the test. A case table drives the file-size limit through each point where
 * a write can fail.
 */
#include "platform/replacement_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/descriptor_io.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"

namespace {

// Counts every entry, hidden ones included; directory_iterator never yields "." or "..".
size_t EntryCount(const std::string& folder) {
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    (void)entry;
    ++count;
  }
  return count;
}

unsigned Mode(const std::string& path) {
  struct stat st = {};
  // The result of stat is ignored. On failure st stays zeroed, Mode returns 0, and the mode check
  // fails visibly.
  stat(path.c_str(), &st);
  // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
  // bits.
  return st.st_mode & 07777;
}

TEST(ReplacementFileTest, StreamReplacesTheTargetOnlyOnCommit) {
  TempFolder dir;
  const std::string target = dir.Join("a.dat");
  WriteFileBytes(target, "old");
  {
    CReplacementFile file;
    ASSERT_TRUE(file.Open(target.c_str(), fsys::Visibility::kServed));
    file.GetStream() << "new";
    EXPECT_EQ(ReadFileBytes(target), "old");  // nothing is seen before the commit
    ASSERT_TRUE(file.Commit());
  }
  EXPECT_EQ(ReadFileBytes(target), "new");
  // The test expects kServed to produce mode 0644, which other users can read.
  EXPECT_EQ(Mode(target), 0644u);
  EXPECT_EQ(EntryCount(dir.path()), 1u);
}

TEST(ReplacementFileTest, UncommittedFileLeavesTheOldOne) {
  TempFolder dir;
  const std::string target = dir.Join("a.dat");
  WriteFileBytes(target, "old");
  {
    CReplacementFile file;
    ASSERT_TRUE(file.OpenOnDisk(target, 0600));
    // The descriptor is written but the object is dropped without a commit, so the old content and
    // the single entry must survive.
    ASSERT_TRUE(fdio::WriteAll(file.GetDescriptor(), "new", 3));
  }
  EXPECT_EQ(ReadFileBytes(target), "old");
  EXPECT_EQ(EntryCount(dir.path()), 1u);
}

TEST(ReplacementFileTest, CommitNewNeverReplaces) {
  TempFolder dir;
  const std::string target = dir.Join("key");
  // Both objects are opened before either commits, so each holds its own temporary name for the
  // same target.
  CReplacementFile first, second;
  ASSERT_TRUE(first.OpenOnDisk(target, 0600));
  ASSERT_TRUE(second.OpenOnDisk(target, 0600));
  ASSERT_TRUE(fdio::WriteAll(first.GetDescriptor(), "1", 1));
  ASSERT_TRUE(fdio::WriteAll(second.GetDescriptor(), "2", 1));
  ASSERT_TRUE(first.Sync());
  EXPECT_EQ(first.CommitNew(), CReplacementFile::Placed::kPlaced);
  // CommitNew never replaces an existing target: the second gets kExists, and its temporary name
  // must still be removed, which the entry count checks.
  EXPECT_EQ(second.CommitNew(), CReplacementFile::Placed::kExists);
  EXPECT_EQ(ReadFileBytes(target), "1");
  EXPECT_EQ(Mode(target), 0600u);
  EXPECT_EQ(EntryCount(dir.path()), 1u);  // both temporary names are gone
}

// What the stream was given, in small pieces and in writes larger than its
// buffer, reaches the file byte for byte; a write the disk refuses, early or
// late in the file, fails the commit and leaves the old file alone.
TEST(ReplacementFileTest, StreamWritesAllOrCommitsNothing) {
  // The 200000-byte write is larger than the stream's buffer, so it reaches the file in more than
  // one piece.
  const std::string big(200000, 'b');
  const struct {
    const char* name;
    rlim_t room;  // bytes the file may hold
    bool committed;
  } cases[] = {
      {"room for all", RLIM_INFINITY, true},
      {"full before the large write", 10, false},
      {"full inside the large write", 100000, false},
      {"full at the last bytes, written at the commit", 200022, false},
  };
  // The three lines take 21 bytes and the large write ends at byte 200021. A 200022-byte room
  // therefore fits only one byte of "end\n", and that failure only shows up when the buffer is
  // flushed at Commit.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const std::string target = dir.Join("a.dat");
    WriteFileBytes(target, "old");
    std::string expected;
    // The lambda reports its outcome as text, so the result of the limited run can be compared
    // afterwards.
    const std::optional<std::string> outcome = RunWithFileSizeLimit(c.room, [&] {
      CReplacementFile file;
      if (!file.Open(target.c_str(), fsys::Visibility::kPrivate)) return std::string("unopened");
      for (int i = 0; i < 3; ++i) file.GetStream() << "line " << i << "\n";
      file.GetStream().write(big.data(), std::streamsize(big.size()));
      file.GetStream() << "end\n";
      return std::string(file.Commit() ? "committed" : "failed");
    });
    for (int i = 0; i < 3; ++i) expected += "line " + std::to_string(i) + "\n";
    expected += big + "end\n";
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, c.committed ? "committed" : "failed");
    const std::string now = ReadFileBytes(target);
    // Comparing the sizes first gives a readable failure message, instead of printing 200 KB
    // strings through EXPECT_EQ.
    EXPECT_EQ(now.size(), c.committed ? expected.size() : 3u);
    EXPECT_TRUE(now == (c.committed ? expected : "old"));
    EXPECT_EQ(EntryCount(dir.path()), 1u);
  }
}

TEST(ReplacementFileTest, MissingFolderOrUnopenedFileFails) {
  TempFolder dir;
  CReplacementFile file;
  // The parent folder "none" does not exist, so no temporary file can be made.
  EXPECT_FALSE(file.OpenOnDisk(dir.Join("none/a.dat"), 0600));
  EXPECT_FALSE(file.Open("", fsys::Visibility::kPrivate));
  // An object that was never opened cannot commit, and CommitNew reports kFailed rather than
  // kExists.
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(file.CommitNew(), CReplacementFile::Placed::kFailed);
}

}  // namespace
