// Settings sets read from a file that has not changed share the items read
// before: a change of the file, however made, must show in the next set, and
// a change made to one set must never show in another.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "base/bad_setting.h"
#include "base/mailbox_profile.h"
#include "base/string_profile_item.h"
#include "base/user_profile.h"
#include "tests/support/temp_folder.h"

namespace {

std::string UserSettings(const char* userName) {
  return std::string("[Settings]\r\nUserName=") + userName + "\r\nRcvPortNumber=995\r\n";
}

// Files are kept only once a change of them would get another time stamp.
void LetFilesSettle() {
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
}

// Changes the value of the text item of that key, as a page changing its
// copy of the settings would.
void SetStringItem(CProfileStore& set, const char* key, const char* value) {
  for (int n = 0; n < set.GetItemCount(); ++n) {
    if (set.GetItem(n)->GetKey() != key) continue;
    auto* item = dynamic_cast<CStringProfileItem*>(set.EditItem(n));
    ASSERT_NE(item, nullptr) << key;
    item->SetValue(value);
    return;
  }
  FAIL() << "no item " << key;
}

std::string Titles(const CMailboxProfile& set) {
  std::string out;
  for (const CString& title : set.GetMailboxTitle()) out += title.str() + "|";
  return out;
}

TEST(KeptProfileItemsTest, AChangedFileIsReadAgainHoweverItWasChanged) {
  enum How { kUnchanged, kInPlace, kByRename, kByLink, kRemoved };
  const struct {
    const char* what;
    How how;
    const char* after;  // UserName once changed
  } cases[] = {
      {"unchanged", kUnchanged, "old"},
      {"edited in place, same size", kInPlace, "new"},
      {"replaced by rename", kByRename, "new"},
      {"replaced by a link to another file", kByLink, "linked"},
      {"removed", kRemoved, ""},
  };
  TempFolder dir;
  const std::string other = dir.Join("other.ini");
  WriteFileBytes(other, UserSettings("linked"));
  for (const auto& c : cases)
    WriteFileBytes(dir.Join(std::string(c.what) + ".ini"), UserSettings("old"));
  LetFilesSettle();
  for (const auto& c : cases) {
    const std::string file = dir.Join(std::string(c.what) + ".ini");
    EXPECT_EQ(CUserProfile(file.c_str()).GetUserName(), "old") << c.what;
    EXPECT_EQ(CUserProfile(file.c_str()).GetUserName(), "old") << c.what;  // kept now
    const std::string replacement = file + ".tmp";
    switch (c.how) {
      case kUnchanged:
        break;
      case kInPlace:
        WriteFileBytes(file, UserSettings(c.after));
        break;
      case kByRename:
        WriteFileBytes(replacement, UserSettings(c.after));
        ASSERT_EQ(std::rename(replacement.c_str(), file.c_str()), 0);
        break;
      case kByLink:
        ASSERT_EQ(symlink(other.c_str(), replacement.c_str()), 0);
        ASSERT_EQ(std::rename(replacement.c_str(), file.c_str()), 0);
        break;
      case kRemoved:
        ASSERT_EQ(std::remove(file.c_str()), 0);
        break;
    }
    const CUserProfile after(file.c_str());
    EXPECT_EQ(after.GetUserName(), c.after) << c.what;
    EXPECT_EQ(after.GetRcvPortNumber(), c.how == kRemoved ? 0u : 995u) << c.what;
  }
}

TEST(KeptProfileItemsTest, AChangeToOneSetStaysInThatSet) {
  TempFolder dir;
  const std::string file = dir.Join("mailbox.ini");
  WriteFileBytes(file, "[Mailbox]\r\nMailboxTitle=2\r\nMailboxTitle0=a\r\nMailboxTitle1=b\r\n");
  LetFilesSettle();
  CMailboxProfile first(file.c_str());
  CMailboxProfile second(file.c_str());  // shares what first read
  first.GetMailboxTitleList().AddTail("c");
  EXPECT_EQ(Titles(first), "a|b|c|");
  EXPECT_EQ(Titles(second), "a|b|");
  EXPECT_EQ(Titles(CMailboxProfile(file.c_str())), "a|b|");

  // A copy of a user's settings shares them the same way.
  WriteFileBytes(dir.Join("userinfo.ini"), UserSettings("acct"));
  const CUserProfile source(dir.Join("userinfo.ini").c_str());
  CUserProfile copy(source);
  EXPECT_EQ(copy.GetUserName(), "acct");
  SetStringItem(copy, "UserName", "changed");
  EXPECT_EQ(copy.GetUserName(), "changed");
  EXPECT_EQ(source.GetUserName(), "acct");
}

TEST(KeptProfileItemsTest, ACollectorGetsTheReportsOfAKeptFile) {
  TempFolder dir;
  const std::string file = dir.Join("userinfo.ini");
  WriteFileBytes(file, "[Settings]\r\nSortReverse=maybe\r\n");
  LetFilesSettle();
  const CUserProfile first(file.c_str()), kept(file.c_str());
  CBadSettingCollector collector;
  EXPECT_FALSE(CUserProfile(file.c_str()).GetSortReverse());
  ASSERT_EQ(collector.Lines().size(), 1u);
  EXPECT_NE(collector.Lines()[0].find("SortReverse=maybe"), std::string::npos);
}

}  // namespace
