#include "mail/store/mailbox_name.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/confined_path.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(MailboxNameTest, OneRuleForEveryNameThatReachesAPath) {
  struct Case {
    std::string name;
    bool mailbox;  // as a mailbox name
    bool key;      // as a message key
  } cases[] = {
      {"inbox", true, true},
      {"work/2024", true, false},
      {"\x95\x5C", true, true},  // a kanji whose trail byte is '\'
      {"\x95", false, false},    // a lead byte without its trail byte
      {"a@b.example", true, true},
      {".hidden", false, true},
      {"a/.b", false, false},
      {"", false, false},
      {".", false, false},
      {"..", false, false},
      {"../x", false, false},
      {"a/../../b", false, false},
      {"a//b", false, false},
      {"/a", false, false},
      {"a/", false, false},
      {"\\", false, false},
      {"a\\b", false, false},
      {":", false, false},
      {"c:x", false, false},
      {"tab\there", false, false},
      {"del\x7F", false, false},
      {std::string(200, 'k'), true, true},
      {std::string(201, 'k'), true, false},     // longer than a file name may be
      {std::string(100, '\xB1'), true, false},  // half-width kana take 3 bytes on disk
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bool(IsValidMailboxName(c.name.c_str())), c.mailbox) << c.name;
    EXPECT_EQ(bool(IsValidMessageKey(c.name.c_str())), c.key) << c.name;
  }
  EXPECT_FALSE(IsValidMailboxName(nullptr));
  EXPECT_FALSE(IsValidMailboxName(std::string(kMaxMailboxName + 1, 'a').c_str()));
  EXPECT_FALSE(IsValidMailboxComponent("a/b"));
  EXPECT_TRUE(IsValidMailboxComponent("192.0.2.7"));
}

TEST(StorePathTest, ContainmentComparesResolvedPaths) {
  TempFolder tmp;
  const std::string root = tmp.Join("root");
  ASSERT_EQ(0, system(("mkdir -p '" + root + "/cache/a' '" + tmp.Join("cache") + "'").c_str()));
  ASSERT_EQ(0, symlink(tmp.path().c_str(), (root + "/out").c_str()));
  struct Case {
    std::string path;
    bool inside;
  } cases[] = {
      {root + "/cache/a", true},
      {root + "\\cache\\new\\deeper", true},  // missing parts count by name
      {root + "/CACHE/a", true},              // letter case resolved as on disk
      {root, false},
      {root + "/cache/../..", false},
      {root + "/out/cache", false},  // through a link
      {tmp.Join("cache"), false},
      {tmp.Join("root2"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bool(IsPathInside(c.path.c_str(), root.c_str())), c.inside) << c.path;
  }
  EXPECT_TRUE(IsSamePath((root + "/cache/a/..").c_str(), (root + "/Cache").c_str()));
}

}  // namespace
