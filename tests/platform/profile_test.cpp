#include "platform/profile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

const char kSample[] =
    "; settings of the test\r\n"
    "[Settings]\r\n"
    "Name = \"  quoted value  \"\r\n"
    "Plain=  a=b=c  \r\n"
    "Empty=\r\n"
    "Single='x'\r\n"
    "Unbalanced=\"x\r\n"
    "\r\n"
    "[ Other ]\n"
    "Name=other\n";

struct ReadCase {
  const char* section;
  const char* key;
  const char* expected;
};

TEST(ProfileReadTest, ValuesFollowTheIniRules) {
  TempFolder dir;
  std::string file = dir.Join("a.ini");
  WriteFileBytes(file, kSample);
  const ReadCase cases[] = {
      {"Settings", "Name", "  quoted value  "},  // one pair of quotes, inner blanks kept
      {"SETTINGS", "name", "  quoted value  "},  // names ignore ASCII case
      {"Settings", "Plain", "a=b=c"},            // after the first '=', trimmed
      {"Settings", "Empty", ""},                 // present and empty: no default
      {"Settings", "Single", "x"},
      {"Settings", "Unbalanced", "\"x"},
      {"other", "name", "other"},  // LF-only lines, blanks in brackets
      {"Settings", "Missing", "default"},
      {"Missing", "Name", "default"},
      {"Settings", "; settings of the test", "default"},  // comments are no keys
  };
  for (const ReadCase& c : cases) {
    EXPECT_EQ(GetProfileString(file.c_str(), c.section, c.key, "default"), c.expected)
        << c.section << "/" << c.key;
  }
  EXPECT_EQ(GetProfileString(dir.Join("none.ini").c_str(), "Settings", "Name", nullptr), "");
}

TEST(ProfileReadTest, ValuesAreCutAtTheBufferSize) {
  TempFolder dir;
  std::string file = dir.Join("a.ini");
  // "ア" is 0x83 0x41: a cut after 4095 bytes would split the last one.
  std::string wide;
  for (int i = 0; i < 2100; ++i) wide += "\x83\x41";
  WriteFileBytes(file, "[S]\r\nLong=" + std::string(5000, 'x') + "\r\nWide=" + wide + "\r\n");

  EXPECT_EQ(GetProfileString(file.c_str(), "S", "Long", "").str(), std::string(4095, 'x'));
  CString cut = GetProfileString(file.c_str(), "S", "Wide", "");
  EXPECT_EQ(cut.GetLength(), 4094);
  EXPECT_EQ(cut.str(), wide.substr(0, 4094));
  EXPECT_EQ(GetProfileString(file.c_str(), "S", "Long", "", 10), "xxxxxxxxxx");
}

TEST(ProfileReadTest, SectionNameWithBracketTrailByte) {
  TempFolder dir;
  std::string file = dir.Join("a.ini");
  // "ゾ" is 0x83 0x5D: its trail byte is ']'.
  WriteFileBytes(file, "[\x83\x5d]\r\nKey=1\r\n");
  EXPECT_EQ(GetProfileString(file.c_str(), "\x83\x5d", "Key", ""), "1");
}

// A snapshot answers every key from one reading; it must find what a read
// of the single key finds, in the files people write by hand too.
TEST(ProfileReadTest, SnapshotFindsWhatASingleReadFinds) {
  TempFolder dir;
  std::string file = dir.Join("a.ini");
  WriteFileBytes(file, std::string(kSample) +
                           "Loose=last of Other\r\n"
                           "[Settings]\r\n"  // a second one is never read
                           "Late=no\r\n"
                           "[Dup]\r\nKey=first\r\nkey=second\r\n"
                           "[broken\r\nKey=still Dup\r\n"  // no ']': not a header
                           "[\x83\x5d]\r\nKey=trail\r\n"
                           "[\x83\x41]\r\nKey=kana\r\n");  // "ア": its trail byte is 'A'
  const ReadCase cases[] = {
      {"Settings", "Name", "  quoted value  "},
      {"settings", "PLAIN", "a=b=c"},
      {"Settings", "Empty", ""},
      {"Settings", "Late", "default"},
      {"Other", "Loose", "last of Other"},
      {"Dup", "KEY", "first"},
      {"Dup", "[broken", "default"},
      {"broken", "Key", "default"},
      {"\x83\x5d", "Key", "trail"},  // ']' as a trail byte
      {"\x83\x41", "key", "kana"},
      {"\x83\x61", "Key", "default"},  // a trail byte is never folded
      {"Settings", "; settings of the test", "default"},
      {"Missing", "Name", "default"},
  };
  CProfileSnapshot snapshot(file.c_str());
  for (const ReadCase& c : cases) {
    CString value("default"), single("default");
    snapshot.Find(c.section, c.key, value);
    FindProfileString(file.c_str(), c.section, c.key, single);
    EXPECT_EQ(value, c.expected) << c.section << "/" << c.key;
    EXPECT_EQ(single, c.expected) << c.section << "/" << c.key;
  }
  CString value("untouched");
  EXPECT_FALSE(CProfileSnapshot(dir.Join("none.ini").c_str()).Find("Settings", "Name", value));
  EXPECT_EQ(value, "untouched");
}

// Snapshots of one file keep its values between them; each must still see
// the file as it is now, however it was changed.
TEST(ProfileReadTest, SnapshotSeesEveryVersionOfTheFile) {
  TempFolder dir;
  std::string file = dir.Join("a.ini");
  auto value = [&file]() {
    CString found;
    CProfileSnapshot(file.c_str()).Find("S", "Key", found);
    return found;
  };
  // Rewritten in place at once, the same size: time stamps may not tell.
  WriteFileBytes(file, "[S]\r\nKey=111\r\n");
  EXPECT_EQ(value(), "111");
  WriteFileBytes(file, "[S]\r\nKey=222\r\n");
  EXPECT_EQ(value(), "222");

  // Settled, so its values are kept; then rewritten in place, the same size,
  // with its old modification time put back.
  struct stat before;
  ASSERT_EQ(stat(file.c_str(), &before), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_EQ(value(), "222");
  EXPECT_EQ(value(), "222");
  WriteFileBytes(file, "[S]\r\nKey=333\r\n");
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  EXPECT_EQ(value(), "333");

  ASSERT_TRUE(WriteProfileString(file.c_str(), "S", "Key", "444"));  // replaced by rename
  EXPECT_EQ(value(), "444");
  std::filesystem::remove(file);
  EXPECT_EQ(value(), "");
}

// Settings are kept between reads: a kept file must never outlive a change of
// it, whichever way it was changed, nor be seen once it is gone.
TEST(ProfileReadTest, AChangedFileIsReadAgain) {
  const timespec kAnHourAgo = {time(nullptr) - 3600, 123456789};
  const timespec kAMinuteAgo = {time(nullptr) - 60, 5};
  const timespec kUntouched = {0, UTIME_OMIT};
  enum How { kInPlace, kByRename, kByWrite, kRemoved };
  const struct {
    const char* what;
    How how;
    const char* after;  // the file's value after the change
    timespec stampAfter;
  } cases[] = {
      {"edited, same size, new stamp", kInPlace, "new", kAMinuteAgo},
      {"edited, other size, stamp put back", kInPlace, "newer", kAnHourAgo},
      {"replaced, same size and stamp", kByRename, "new", kAnHourAgo},
      {"edited at once, same size", kInPlace, "new", kUntouched},
      {"written by the profile writer", kByWrite, "new", kUntouched},
      {"removed", kRemoved, "default", kUntouched},
  };
  TempFolder dir;
  std::string file;  // one for each case: a stamp put back on the last one's could match it
  const std::string replacement = dir.Join("kept.tmp");
  const auto stamp = [](const std::string& path, const timespec& when) {
    const timespec times[2] = {{0, UTIME_OMIT}, when};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
  };
  const auto value = [&] {
    return std::string(GetProfileString(file.c_str(), "Settings", "Key", "default").c_str());
  };
  for (const auto& c : cases) {
    file = dir.Join(std::string(c.what) + ".ini");
    WriteFileBytes(file, "[Settings]\r\nKey=old\r\n");
    stamp(file, kAnHourAgo);
    EXPECT_EQ(value(), "old") << c.what;
    EXPECT_EQ(value(), "old") << c.what;  // kept now
    switch (c.how) {
      case kInPlace:
        WriteFileBytes(file, std::string("[Settings]\r\nKey=") + c.after + "\r\n");
        stamp(file, c.stampAfter);
        break;
      case kByRename:
        WriteFileBytes(replacement, std::string("[Settings]\r\nKey=") + c.after + "\r\n");
        stamp(replacement, c.stampAfter);
        ASSERT_EQ(std::rename(replacement.c_str(), file.c_str()), 0);
        break;
      case kByWrite:
        ASSERT_TRUE(WriteProfileString(file.c_str(), "Settings", "Key", c.after));
        break;
      case kRemoved:
        ASSERT_EQ(std::remove(file.c_str()), 0);
        break;
    }
    EXPECT_EQ(value(), c.after) << c.what;
  }
}

TEST(ProfileWriteTest, EditsKeepEveryOtherLine) {
  TempFolder dir;
  std::string file = dir.Join("a.ini");
  WriteFileBytes(file,
                 "; top comment\n"
                 "[First]\n"
                 "Keep=1\n"
                 "Change=old\n"
                 "; inner comment\n"
                 "\n"
                 "[Second]\n"
                 "Drop=gone\n"
                 "Stay=yes\n");
  EXPECT_TRUE(WriteProfileString(file.c_str(), "first", "CHANGE", "new"));
  EXPECT_TRUE(WriteProfileString(file.c_str(), "First", "Added", "2"));
  EXPECT_TRUE(WriteProfileString(file.c_str(), "Second", "Drop", nullptr));
  EXPECT_TRUE(WriteProfileString(file.c_str(), "Third", "Fresh", "3"));
  EXPECT_EQ(ReadFileBytes(file),
            "; top comment\r\n"
            "[First]\r\n"
            "Keep=1\r\n"
            "CHANGE=new\r\n"
            "; inner comment\r\n"
            "Added=2\r\n"
            "\r\n"
            "[Second]\r\n"
            "Stay=yes\r\n"
            "[Third]\r\n"
            "Fresh=3\r\n");

  EXPECT_TRUE(WriteProfileString(file.c_str(), "SECOND", nullptr, nullptr));
  EXPECT_EQ(GetProfileString(file.c_str(), "Second", "Stay", "none"), "none");
  EXPECT_EQ(GetProfileString(file.c_str(), "Third", "Fresh", ""), "3");
  EXPECT_EQ(GetProfileString(file.c_str(), "First", "Keep", ""), "1");
  // Deleting what is not there succeeds and changes nothing.
  std::string before = ReadFileBytes(file);
  EXPECT_TRUE(WriteProfileString(file.c_str(), "First", "Nothing", nullptr));
  EXPECT_TRUE(WriteProfileString(file.c_str(), "Nowhere", nullptr, nullptr));
  EXPECT_EQ(ReadFileBytes(file), before);
}

TEST(ProfileWriteTest, NewFileIsPrivateAndLeavesNoTemporaryFile) {
  TempFolder dir;
  std::string file = dir.Join("new.ini");
  EXPECT_TRUE(WriteProfileString(file.c_str(), "S", "K", "v"));
  EXPECT_EQ(ReadFileBytes(file), "[S]\r\nK=v\r\n");
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // An existing file keeps its mode across a rewrite.
  chmod(file.c_str(), 0640);
  EXPECT_TRUE(WriteProfileString(file.c_str(), "S", "K", "w"));
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"new.ini", "new.ini.lock"}));
}

TEST(ProfileWriteTest, ValuesCannotBreakTheLayout) {
  TempFolder dir;
  std::string file = dir.Join("a.ini");
  EXPECT_TRUE(WriteProfileString(file.c_str(), "S", "K", "one\r\n[Evil]\r\nx=1"));
  EXPECT_EQ(GetProfileString(file.c_str(), "S", "K", ""), "one  [Evil]  x=1");
  EXPECT_EQ(GetProfileString(file.c_str(), "Evil", "x", "none"), "none");

  EXPECT_FALSE(WriteProfileString(file.c_str(), "S", "a=b", "v"));
  EXPECT_FALSE(WriteProfileString(file.c_str(), "S", "a\nb", "v"));
  EXPECT_FALSE(WriteProfileString(file.c_str(), "S", "[T]", "v"));
  EXPECT_FALSE(WriteProfileString(file.c_str(), "S]x", "k", "v"));
  EXPECT_FALSE(WriteProfileString(file.c_str(), "", "k", "v"));
  EXPECT_EQ(ReadFileBytes(file), "[S]\r\nK=one  [Evil]  x=1\r\n");
}

TEST(ProfileWriteTest, FailuresAreReported) {
  TempFolder dir;
  EXPECT_FALSE(WriteProfileString(dir.Join("no/such/a.ini").c_str(), "S", "K", "v"));
  // A folder where the file should be is not replaced.
  std::filesystem::create_directory(dir.Join("d.ini"));
  EXPECT_FALSE(WriteProfileString(dir.Join("d.ini").c_str(), "S", "K", "v"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.Join("d.ini")));
  EXPECT_FALSE(WriteProfileString(nullptr, "S", "K", "v"));
  EXPECT_TRUE(FlushProfile(dir.Join("a.ini").c_str()));
  EXPECT_TRUE(WriteProfileString(dir.Join("a.ini").c_str(), nullptr, nullptr, nullptr));
}

TEST(ProfileWriteTest, Cp932PathWithBackslashes) {
  TempFolder dir;
  std::filesystem::create_directory(dir.Join("sub"));
  // "表" (0x95 0x5C) ends in a backslash byte that is no separator.
  std::string path = dir.path() + "\\sub\\\x95\x5c.ini";
  EXPECT_TRUE(WriteProfileString(path.c_str(), "S", "K", "v"));
  EXPECT_EQ(ReadFileBytes(dir.Join("sub/\xe8\xa1\xa8.ini")), "[S]\r\nK=v\r\n");
  EXPECT_EQ(GetProfileString(path.c_str(), "S", "K", ""), "v");
}

TEST(ProfileWriteTest, SeveralKeysInOneRewrite) {
  TempFolder dir;
  std::string file = dir.Join("a.ini");
  WriteFileBytes(file, "[S]\r\nOld=1\r\nKeep=2\r\n");
  const ProfileKeyValue entries[] = {{"New", "a\r\nb"}, {"Old", nullptr}, {"keep", "3"}};
  EXPECT_TRUE(WriteProfileStrings(file.c_str(), "S", entries, 3));
  EXPECT_EQ(ReadFileBytes(file), "[S]\r\nkeep=3\r\nNew=a  b\r\n");

  // One bad key refuses the whole write.
  const ProfileKeyValue bad[] = {{"Fine", "1"}, {"x=y", "2"}};
  EXPECT_FALSE(WriteProfileStrings(file.c_str(), "S", bad, 2));
  EXPECT_EQ(ReadFileBytes(file), "[S]\r\nkeep=3\r\nNew=a  b\r\n");
}

TEST(ProfileWriteTest, ConcurrentWritersLoseNoKey) {
  TempFolder dir;
  std::string file = dir.Join("shared.ini");
  WriteFileBytes(file, "; keep me\r\n[Other]\r\nA=1\r\n");
  const int kThreads = 8, kKeys = 25;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      for (int k = 0; k < kKeys; ++k) {
        std::string key = "T" + std::to_string(t) + "K" + std::to_string(k);
        WriteProfileString(file.c_str(), "Shared", key.c_str(), key.c_str());
      }
    });
  }
  for (std::thread& w : writers) w.join();
  for (int t = 0; t < kThreads; ++t) {
    for (int k = 0; k < kKeys; ++k) {
      std::string key = "T" + std::to_string(t) + "K" + std::to_string(k);
      EXPECT_EQ(GetProfileString(file.c_str(), "Shared", key.c_str(), "lost"), key.c_str());
    }
  }
  EXPECT_EQ(ReadFileBytes(file).rfind("; keep me\r\n[Other]\r\nA=1\r\n", 0), 0u);
}

}  // namespace
