#include "mail/mime/folder_location.h"

#include <gtest/gtest.h>

namespace {

TEST(FolderLocation, PathAndUrlJoinWithTheirOwnSeparators) {
  const CFolderLocation base(CString("users\\taro\\cache"));
  EXPECT_EQ(base.GetUrl(), "users/taro/cache");
  const CFolderLocation part = CFolderLocation::Join(base, "id/1");
  EXPECT_EQ(part.GetPath(), "users\\taro\\cache\\id\\1");
  EXPECT_EQ(part.GetUrl(), "users/taro/cache/id/1");
  const CFolderLocation none;
  EXPECT_EQ(CFolderLocation::Join(none, "x").GetPath(), "x");  // no separator before
  const CFolderLocation both = CFolderLocation::Append(CFolderLocation("c:\\", "/c/"), part);
  EXPECT_EQ(both.GetPath(), "c:\\users\\taro\\cache\\id\\1");
  EXPECT_EQ(both.GetUrl(), "/c/users/taro/cache/id/1");
}

TEST(FolderLocation, DoubleByteTrailIsNoSeparator) {
  // 0x95 0x5C is one character; its trail byte stays as it is in the URL.
  const CFolderLocation location(CString("a\\\x95\\b"));
  EXPECT_EQ(location.GetUrl(), "a/\x95\\b");
}

}  // namespace
