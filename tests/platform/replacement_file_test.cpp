#include "platform/replacement_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/descriptor_io.h"
#include "tests/support/temp_folder.h"

namespace {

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
  stat(path.c_str(), &st);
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
    ASSERT_TRUE(fdio::WriteAll(file.GetDescriptor(), "new", 3));
  }
  EXPECT_EQ(ReadFileBytes(target), "old");
  EXPECT_EQ(EntryCount(dir.path()), 1u);
}

TEST(ReplacementFileTest, CommitNewNeverReplaces) {
  TempFolder dir;
  const std::string target = dir.Join("key");
  CReplacementFile first, second;
  ASSERT_TRUE(first.OpenOnDisk(target, 0600));
  ASSERT_TRUE(second.OpenOnDisk(target, 0600));
  ASSERT_TRUE(fdio::WriteAll(first.GetDescriptor(), "1", 1));
  ASSERT_TRUE(fdio::WriteAll(second.GetDescriptor(), "2", 1));
  ASSERT_TRUE(first.Sync());
  EXPECT_EQ(first.CommitNew(), CReplacementFile::Placed::kPlaced);
  EXPECT_EQ(second.CommitNew(), CReplacementFile::Placed::kExists);
  EXPECT_EQ(ReadFileBytes(target), "1");
  EXPECT_EQ(Mode(target), 0600u);
  EXPECT_EQ(EntryCount(dir.path()), 1u);  // both temporary names are gone
}

TEST(ReplacementFileTest, MissingFolderOrUnopenedFileFails) {
  TempFolder dir;
  CReplacementFile file;
  EXPECT_FALSE(file.OpenOnDisk(dir.Join("none/a.dat"), 0600));
  EXPECT_FALSE(file.Open("", fsys::Visibility::kPrivate));
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(file.CommitNew(), CReplacementFile::Placed::kFailed);
}

}  // namespace
