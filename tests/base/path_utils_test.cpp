/*
 * Checks the path helpers on backslash and slash paths. kHyo is used throughout to show that a
 * Shift_JIS trail byte of 0x5C never counts as a backslash. Joining, trailing-separator handling
 * and splitting a path into folder and file name are each tested from tables of inputs and
 * expected results.
 */
#include "base/path_utils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "表" ends in the byte 0x5C, which must never count as a backslash.
const std::string kHyo = "\x95\x5c";

}  // namespace

// A separator is added only when the folder is non-empty and does not already end in a slash,
// backslash or drive colon. "dir" and "a" give "dir\a" from JoinPath and "dir/a" from JoinUrlPath.
TEST(PathUtilsTest, Joins) {
  struct Case {
    std::string folder, name, path, url;
  } cases[] = {
      {"", "a", "a", "a"},
      {"C:", "a", "C:a", "C:a"},
      {"dir\\", "a", "dir\\a", "dir\\a"},
      {"dir/", "a", "dir/a", "dir/a"},
      {"dir", "a", "dir\\a", "dir/a"},
      {kHyo, "a", kHyo + "\\a", kHyo + "/a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JoinPath(c.folder.c_str(), c.name.c_str()).str(), c.path) << c.folder;
    EXPECT_EQ(JoinUrlPath(c.folder.c_str(), c.name.c_str()).str(), c.url) << c.folder;
  }
}

TEST(PathUtilsTest, TrailingSeparators) {
  EXPECT_FALSE(EndsWithSeparator(""));
  EXPECT_FALSE(EndsWithSeparator(kHyo.c_str()));
  // A drive colon counts as a trailing separator.
  EXPECT_TRUE(EndsWithSeparator("a:"));
  EXPECT_TRUE(EndsWithSeparator((kHyo + "/").c_str()));

  EXPECT_EQ(AddBackslash(""), "");
  EXPECT_EQ(AddBackslash("a\\"), "a\\");
  EXPECT_EQ(AddBackslash("a").str(), "a\\");
  EXPECT_EQ(AddBackslash(kHyo.c_str()).str(), kHyo + "\\");

  // Only one trailing backslash is removed.
  EXPECT_EQ(RemoveBackslash("a\\\\"), "a\\");
  EXPECT_EQ(RemoveBackslash("a"), "a");
  EXPECT_EQ(RemoveBackslash(kHyo.c_str()).str(), kHyo);
}

// The folder part drops the last separator along with the name, except at the root, where "\a.txt"
// keeps "\". A name with no separator has an empty folder.
TEST(PathUtilsTest, FolderPart) {
  struct Case {
    std::string path, folder;
  } cases[] = {
      {"users\\taro\\access.ini", "users\\taro"},
      {"/srv/qn/users/x.ini", "/srv/qn/users"},
      {kHyo + "\\a.txt", kHyo},
      {"a\\" + kHyo, "a"},
      {"\\a.txt", "\\"},
      {"a.txt", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GetFolderPart(c.path.c_str()).str(), c.folder) << c.path;
}

// A drive colon ends the folder just as a separator does, and a trailing separator leaves an empty
// name.
TEST(PathUtilsTest, FileNamePart) {
  struct Case {
    std::string path, name;
  } cases[] = {
      {"c:\\tmp\\a.txt", "a.txt"}, {"/tmp/dir/b.doc", "b.doc"}, {"c:a.txt", "a.txt"},
      {"a\\" + kHyo, kHyo},        {"a.txt", "a.txt"},          {"dir/", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GetFileNamePart(c.path.c_str()).str(), c.name) << c.path;
}
