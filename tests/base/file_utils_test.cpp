/*
 * Checks the small file helpers. The existence and folder tests take backslash paths, match names
 * in any case and accept either trailing separator. ReadFileBlock gives the bytes of one read, or
 * 0 when the file is closed or at its end. RenameToBackup moves a file onto its .BAK name.
 */
#include "base/file_utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_folder.h"

TEST(FileUtilsTest, ExistenceAndFolderTests) {
  TempFolder tmp;
  WriteFileBytes(tmp.Join("file.txt"), "x");
  ASSERT_EQ(0, mkdir(tmp.Join("Dir").c_str(), 0700));
  std::string root = tmp.path() + "\\";
  EXPECT_TRUE(FileExists((root + "file.txt").c_str()));
  EXPECT_TRUE(FileExists((root + "dir").c_str()));
  EXPECT_FALSE(FileExists((root + "none").c_str()));
  EXPECT_FALSE(FileExists(""));
  EXPECT_TRUE(IsDirectory((root + "dir").c_str()));
  EXPECT_TRUE(IsDirectory((root + "dir\\").c_str()));
  EXPECT_TRUE(IsDirectory((root + "dir/").c_str()));
  EXPECT_FALSE(IsDirectory((root + "file.txt").c_str()));
  EXPECT_FALSE(IsDirectory(""));
  EXPECT_TRUE(IsDirectory("/"));
}

TEST(FileUtilsTest, ReadFileBlockReadsOnceAndGivesZeroOnFailure) {
  TempFolder tmp;
  WriteFileBytes(tmp.Join("f"), "hello");
  CFile file;
  char buf[16];
  EXPECT_EQ(ReadFileBlock(file, buf, 16), 0);  // not open
  ASSERT_TRUE(file.Open(tmp.Join("f").c_str(), CFile::kRead));
  // Three of the five bytes are read, then the remaining 2 although 16 were asked for, then 0 at
  // the end.
  EXPECT_EQ(ReadFileBlock(file, buf, 3), 3);
  EXPECT_EQ(ReadFileBlock(file, buf, 16), 2);
  EXPECT_EQ(ReadFileBlock(file, buf, 16), 0);
}

TEST(FileUtilsTest, RenameToBackup) {
  TempFolder tmp;
  ASSERT_EQ(0, mkdir(tmp.Join("a.d").c_str(), 0700));
  struct Case {
    std::string file, backup;
  } cases[] = {
      {"qnshare.log", "qnshare.BAK"},
      {"a.d/noext", "a.d/noext.BAK"},
  };
  // BAK replaces the extension, or is appended when the name has none; the dot in the folder name
  // a.d does not count as one, and an existing backup is overwritten.
  for (const Case& c : cases) {
    WriteFileBytes(tmp.Join(c.file), "new");
    WriteFileBytes(tmp.Join(c.backup), "old");
    EXPECT_TRUE(RenameToBackup((tmp.path() + "\\" + c.file).c_str())) << c.file;
    EXPECT_EQ(ReadFileBytes(tmp.Join(c.backup)), "new") << c.file;
    EXPECT_FALSE(FileExists(tmp.Join(c.file).c_str())) << c.file;
  }
  EXPECT_FALSE(RenameToBackup(tmp.Join("missing.log").c_str()));
  EXPECT_FALSE(FileExists(tmp.Join("missing.BAK").c_str()));
}
