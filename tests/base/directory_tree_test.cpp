/*
 * Checks the folder helpers inside a temporary folder. P builds the backslash paths the helpers
 * are given, and D builds the host paths used to look at the disk. The cases cover making every
 * missing folder of a path, stopping at the first folder that cannot be made, and the modes of
 * served and private folders. They also cover making or only checking one folder, and deleting
 * trees or files without following symbolic links. Names match existing folders whatever their
 * case, and a double-byte name's 0x5C trail byte stays inside the name.
 */
#include "base/directory_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/temp_folder.h"

namespace {

bool DiskExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool DiskIsFolder(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class DirectoryTreeTest : public ::testing::Test {
 protected:
  std::string P(const std::string& rest) const { return m_tmp.path() + "\\" + rest; }
  std::string D(const std::string& rest) const { return m_tmp.Join(rest); }
  TempFolder m_tmp;
};

}  // namespace

TEST_F(DirectoryTreeTest, CreateDirectoryTreeMakesEveryMissingFolder) {
  ASSERT_EQ(0, mkdir(D("Mail").c_str(), 0700));
  struct Case {
    std::string path, made;
  } cases[] = {
      {P("a\\b\\c"), D("a/b/c")},
      {P("x/y\\z\\"), D("x/y/z")},
      {P("mail\\inbox"), D("Mail/inbox")},      // the existing folder under its own case
      {P("\x95\x5c\\x"), D("\xe8\xa1\xa8/x")},  // its 0x5C is no separator
      {P("a\\b"), D("a/b")},                    // already there
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(CreateDirectoryTree(c.path.c_str())) << c.path;
    EXPECT_TRUE(DiskIsFolder(c.made)) << c.path;
  }
  // The mail\inbox case must reuse the existing Mail folder, not make a second folder whose name
  // differs only in case.
  EXPECT_FALSE(DiskExists(D("mail")));
  EXPECT_FALSE(CreateDirectoryTree(""));
}

TEST_F(DirectoryTreeTest, CreateDirectoryTreeStopsAtTheFirstFailure) {
  ASSERT_EQ(0, mkdir(D("a").c_str(), 0700));
  WriteFileBytes(D("a/file"), "x");
  WriteFileBytes(D("file"), "x");
  std::string tooLong(300, 'n');  // longer than any file system allows
  struct Case {
    std::string path, made, notMade;
  } cases[] = {
      {P("a\\file\\c\\d"), D("a"), D("a/file/c")},
      {P("b\\" + tooLong + "\\c"), D("b"), D("b/c")},
      {P("file\\c"), D("file"), D("file/c")},
  };
  // The folders before the failing part stay made and nothing after it is tried: a/file is a file,
  // a 300-byte name is refused, and file is a file at the top.
  for (const Case& c : cases) {
    EXPECT_FALSE(CreateDirectoryTree(c.path.c_str())) << c.path;
    EXPECT_TRUE(DiskExists(c.made)) << c.path;
    EXPECT_FALSE(DiskExists(c.notMade)) << c.path;
  }
  EXPECT_FALSE(DiskIsFolder(D("a/file")));
  EXPECT_FALSE(DiskExists(D("c")));
}

TEST_F(DirectoryTreeTest, ServedFoldersAreReadableByOthers) {
  // Under a umask of 022, served folders come out 0755 while the default stays 0700, so the
  // private mode is not just what the umask leaves.
  mode_t old = umask(022);
  ASSERT_TRUE(CreateDirectoryTree(P("cache\\_1").c_str(), fsys::Visibility::kServed));
  ASSERT_TRUE(CreateDirectoryTree(P("work\\x").c_str()));
  umask(old);
  struct stat st;
  ASSERT_EQ(0, stat(D("cache/_1").c_str(), &st));
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  ASSERT_EQ(0, stat(D("work/x").c_str(), &st));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(DirectoryTreeTest, MakeFolderTreeAndEnsureFolder) {
  WriteFileBytes(D("file"), "x");
  EXPECT_TRUE(MakeFolderTree(P("w\\o\\r\\k\\").c_str()));
  EXPECT_TRUE(DiskIsFolder(D("w/o/r/k")));
  EXPECT_TRUE(MakeFolderTree(P("w\\o").c_str()));
  EXPECT_FALSE(MakeFolderTree(P("file").c_str()));
  EXPECT_FALSE(MakeFolderTree(""));

  EXPECT_FALSE(EnsureFolder(""));
  EXPECT_TRUE(EnsureFolder(P("w").c_str()));
  // EnsureFolder only checks: a name in another case with a trailing separator is found, while a
  // file or a missing name gives FALSE and nothing is made.
  EXPECT_TRUE(EnsureFolder(P("W\\").c_str()));
  EXPECT_FALSE(EnsureFolder(P("file").c_str()));
  EXPECT_FALSE(EnsureFolder(P("none").c_str()));
  EXPECT_TRUE(EnsureFolder("/"));
}

TEST_F(DirectoryTreeTest, DeleteDirectoryTreeNeverFollowsLinks) {
  // Outside the tree: a folder and a file that links inside point at.
  ASSERT_EQ(0, mkdir(D("outside").c_str(), 0700));
  WriteFileBytes(D("outside/keep.txt"), "keep");
  WriteFileBytes(D("keep.dat"), "keep");
  ASSERT_TRUE(CreateDirectoryTree(P("tree\\sub\\deeper").c_str()));
  WriteFileBytes(D("tree/a.mbc"), "x");
  WriteFileBytes(D("tree/sub/deeper/b.dat"), "x");
  ASSERT_EQ(0, symlink(D("outside").c_str(), D("tree/sub/folderlink").c_str()));
  ASSERT_EQ(0, symlink(D("keep.dat").c_str(), D("tree/filelink").c_str()));
  ASSERT_EQ(0, symlink("nowhere", D("tree/dangling").c_str()));

  // TREE names tree in another case, and the folder link, file link and dangling link inside are
  // removed as links, so the targets outside keep their contents.
  EXPECT_TRUE(DeleteDirectoryTree(P("TREE").c_str()));
  EXPECT_FALSE(DiskExists(D("tree")));
  EXPECT_EQ(ReadFileBytes(D("outside/keep.txt")), "keep");
  EXPECT_EQ(ReadFileBytes(D("keep.dat")), "keep");

  EXPECT_FALSE(DeleteDirectoryTree(P("tree").c_str()));  // gone already
}

TEST_F(DirectoryTreeTest, DeleteFilesInDirectoryLeavesSubfolders) {
  ASSERT_TRUE(CreateDirectoryTree(P("box\\sub").c_str()));
  WriteFileBytes(D("box/1.mbc"), "x");
  WriteFileBytes(D("box/2.mbc"), "x");
  WriteFileBytes(D("box/sub/3.mbc"), "x");
  WriteFileBytes(D("keep.dat"), "keep");
  ASSERT_EQ(0, symlink(D("keep.dat").c_str(), D("box/link").c_str()));

  // Only entries directly in box are removed, the link among them without touching keep.dat, while
  // sub and what it holds stay.
  EXPECT_TRUE(DeleteFilesInDirectory(P("box").c_str()));
  EXPECT_FALSE(DiskExists(D("box/1.mbc")));
  EXPECT_FALSE(DiskExists(D("box/2.mbc")));
  EXPECT_FALSE(DiskExists(D("box/link")));
  EXPECT_TRUE(DiskExists(D("box/sub/3.mbc")));
  EXPECT_EQ(ReadFileBytes(D("keep.dat")), "keep");
  EXPECT_FALSE(DeleteFilesInDirectory(P("none").c_str()));
}
