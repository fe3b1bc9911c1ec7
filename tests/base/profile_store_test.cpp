/*
 * Checks CProfileStore through TestSet, a set with one item of each kind. It covers how typed
 * items parse text and what a missing file gives. It also covers how Save rewrites only its own
 * keys, how it reports a failed write, how numbered lists are read and capped, how an unbound
 * store behaves, and how CReadOnce holds one reading of the file. Each test writes its file into a
 * TempFolder, builds a TestSet on it, and often builds another after Save to see what reached the
 * disk.
 */
#include "base/profile_store.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>

#include "base/bool_profile_item.h"
#include "base/int_profile_item.h"
#include "base/long_profile_item.h"
#include "base/string_list_profile_item.h"
#include "base/string_profile_item.h"
#include "base/uint_profile_item.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"

namespace {

// A set with one item of every kind, defined the way the system's sets are.
class TestSet : public CProfileStore {
 public:
  // Reset comes first, then Open binds the file unless open is false, then SetSection names the
  // section the items use. Each DefineItem returns its item's index, so the indexes run 0 to 6 in
  // definition order. listMax caps how many Title entries Save writes.
  explicit TestSet(const std::string& path, int listMax = 0, bool open = true) {
    Reset();
    if (open) Open(path.c_str(), TRUE);
    SetSection("Settings");
    m_nCount = DefineItem(std::make_unique<CIntProfileItem>("Count", TRUE, 7));
    m_nPort = DefineItem(std::make_unique<CUIntProfileItem>("Port", TRUE, 25));
    m_nOn = DefineItem(std::make_unique<CBoolProfileItem>("On", TRUE, TRUE));
    m_nOff = DefineItem(std::make_unique<CBoolProfileItem>("Off", TRUE, FALSE));
    m_nSize = DefineItem(std::make_unique<CLongProfileItem>("Size", TRUE, 100000));
    m_nName = DefineItem(std::make_unique<CStringProfileItem>("Name", TRUE, "def"));
    m_nTitle = DefineItem(std::make_unique<CStringListProfileItem>("Title", TRUE, listMax));
  }

  int Count() { return Item<CIntProfileItem>(m_nCount)->GetValue(); }
  UINT Port() { return Item<CUIntProfileItem>(m_nPort)->GetValue(); }
  BOOL On() { return Item<CBoolProfileItem>(m_nOn)->GetValue(); }
  BOOL Off() { return Item<CBoolProfileItem>(m_nOff)->GetValue(); }
  LONG Size() { return Item<CLongProfileItem>(m_nSize)->GetValue(); }
  CString Name() { return GetStringValue(m_nName); }
  CStringList& Titles() { return Item<CStringListProfileItem>(m_nTitle)->GetList(); }

  // EditItem gives the item at the index; the cast is right only when T is the kind defined at
  // that index.
  template <class T>
  T* Item(int index) {
    return static_cast<T*>(EditItem(index));
  }

  // Item indexes returned by DefineItem.
  int m_nCount, m_nPort, m_nOn, m_nOff, m_nSize, m_nName, m_nTitle;
};

// Wraps each entry in angle brackets so an empty entry shows as <>.
std::string Entries(const CStringList& list) {
  std::string out;
  for (const CString& e : list) out += "<" + e.str() + ">";
  return out;
}

// The expected result for one text from each kind of item. The truth value is split by default
// because a text that is no truth value keeps whichever default the item has.
struct TypedCase {
  const char* text;
  int asInt;
  UINT asUInt;
  BOOL onDefaultTrue;
  BOOL onDefaultFalse;
  LONG asLong;
};

TEST(ProfileStoreTest, TypedReadsFollowTheirRules) {
  // A value that is no number or no truth value keeps the item's default:
  // read as the C library reads it, "abc" would give 0 and turn off what 0
  // turns off (LoginTimeout=0: sessions never expire).
  const TypedCase cases[] = {
      {"", 7, 25, TRUE, FALSE, 100000},
      {"12abc", 7, 25, TRUE, FALSE, 100000},
      {"abc", 7, 25, TRUE, FALSE, 100000},
      {"true", 7, 25, TRUE, TRUE, 100000},
      {"True", 7, 25, TRUE, TRUE, 100000},
      {"FALSE", 7, 25, FALSE, FALSE, 100000},
      {"fAlSe", 7, 25, FALSE, FALSE, 100000},
      {"yes", 7, 25, TRUE, FALSE, 100000},
      {"30", 30, 30, TRUE, FALSE, 30},
      {"1", 1, 1, TRUE, FALSE, 1},
      {"-42", -42, UINT(-42), TRUE, FALSE, -42},
      {"+8", 8, 8, TRUE, FALSE, 8},
      // Too many digits saturate at 32 bits rather than wrap.
      {"99999999999", INT_MAX, UINT_MAX, TRUE, FALSE, INT32_MAX},
      {"-99999999999", INT_MIN, UINT_MAX, TRUE, FALSE, INT32_MIN},
      {"4294967295", INT_MAX, 4294967295u, TRUE, FALSE, INT32_MAX},
  };
  TempFolder dir;
  std::string file = dir.Join("t.ini");
  for (const TypedCase& c : cases) {
    // The same text goes to every key, so all six items parse one input.
    std::string v = c.text;
    WriteFileBytes(file, "[Settings]\r\nCount=" + v + "\r\nPort=" + v + "\r\nOn=" + v +
                             "\r\nOff=" + v + "\r\nSize=" + v + "\r\nName=" + v + "\r\n");
    TestSet set(file);
    EXPECT_EQ(set.Count(), c.asInt) << c.text;
    // "-42" wraps to UINT(-42), 4294967254, while "-99999999999" saturates at UINT_MAX.
    EXPECT_EQ(set.Port(), c.asUInt) << c.text;
    EXPECT_EQ(set.On(), c.onDefaultTrue) << c.text;
    EXPECT_EQ(set.Off(), c.onDefaultFalse) << c.text;
    EXPECT_EQ(set.Size(), c.asLong) << c.text;
    // The string item keeps the text as written; an empty value gives "" rather than "def".
    EXPECT_EQ(set.Name(), c.text);
  }
}

// GetItem past the last index gives null, and GetStringValue on a non-string item gives "".
TEST(ProfileStoreTest, MissingFileGivesDefaultsAndIndexesFollowDefinition) {
  TempFolder dir;
  TestSet set(dir.Join("none.ini"));
  EXPECT_EQ(set.Count(), 7);
  EXPECT_EQ(set.Port(), 25u);
  EXPECT_EQ(set.On(), TRUE);
  EXPECT_EQ(set.Off(), FALSE);
  EXPECT_EQ(set.Size(), 100000);
  EXPECT_EQ(set.Name(), "def");
  EXPECT_TRUE(set.Titles().IsEmpty());
  EXPECT_EQ(set.GetItemCount(), 7);
  EXPECT_EQ(set.m_nTitle, 6);
  EXPECT_EQ(set.GetItem(set.m_nName)->GetKey(), "Name");
  EXPECT_EQ(set.GetItem(7), nullptr);
  EXPECT_EQ(set.GetStringValue(set.m_nCount), "");  // not a string item
}

// Save deletes keys whose value equals the default, as Count=7 shows, and compares strings with
// letter case. It keeps comments, unknown keys, blank lines and other sections. Changed keys
// missing from the file are added after the section's last key, in definition order.
TEST(ProfileStoreTest, SaveDeletesDefaultsAndKeepsOtherLines) {
  TempFolder dir;
  std::string file = dir.Join("t.ini");
  WriteFileBytes(file,
                 "; edited by hand\r\n"
                 "[Settings]\r\n"
                 "Count=7\r\n"
                 "Port=110\r\n"
                 "Extra=kept\r\n"
                 "\r\n"
                 "[Other]\r\n"
                 "Count=1\r\n");
  {
    TestSet set(file);
    // Size and On leave their defaults, and Name differs from "def" only in letter case.
    set.Item<CLongProfileItem>(set.m_nSize)->SetValue(5);
    set.Item<CBoolProfileItem>(set.m_nOn)->SetValue(FALSE);
    set.Item<CStringProfileItem>(set.m_nName)->SetValue("Def");  // case counts
    set.Save();
  }
  EXPECT_EQ(ReadFileBytes(file),
            "; edited by hand\r\n"
            "[Settings]\r\n"
            "Port=110\r\n"
            "Extra=kept\r\n"
            "On=FALSE\r\n"
            "Size=5\r\n"
            "Name=Def\r\n"
            "\r\n"
            "[Other]\r\n"
            "Count=1\r\n");
  {
    // Back to the defaults: the keys leave the file; then a change returns.
    TestSet set(file);
    // Size was saved as 5 and reads back.
    EXPECT_EQ(set.Size(), 5);
    set.Item<CLongProfileItem>(set.m_nSize)->SetValue(100000);
    set.Item<CBoolProfileItem>(set.m_nOn)->SetValue(TRUE);
    set.Item<CStringProfileItem>(set.m_nName)->SetValue("def");
    // Port=110 was in the file, so setting the default 25 removes that key as well.
    set.Item<CUIntProfileItem>(set.m_nPort)->SetValue(25);
    set.Save();
  }
  EXPECT_EQ(ReadFileBytes(file),
            "; edited by hand\r\n[Settings]\r\nExtra=kept\r\n\r\n[Other]\r\nCount=1\r\n");
  {
    TestSet set(file);
    set.Item<CIntProfileItem>(set.m_nCount)->SetValue(-3);
    set.Save();
  }
  // A negative number is written and read back intact.
  EXPECT_EQ(TestSet(file).Count(), -3);
}

// A failed Save returns false and leaves the old file whole.
TEST(ProfileStoreTest, SaveSaysWhenTheFileCouldNotBeWritten) {
  TempFolder dir;
  std::string file = dir.Join("t.ini");
  const std::string before = "[Settings]\r\nName=old\r\nExtra=" + std::string(200, 'x') + "\r\n";
  WriteFileBytes(file, before);
  auto save = [&] {
    TestSet set(file);
    set.Item<CStringProfileItem>(set.m_nName)->SetValue("new");
    return set.Save() ? std::string("saved") : std::string("failed");
  };
  // before is 230 bytes, so the limit is 115. The rewritten file, also 230 bytes, cannot fit, and
  // the optional must hold the lambda's result.
  std::optional<std::string> full = RunWithFileSizeLimit(before.size() / 2, save);
  ASSERT_TRUE(full);
  EXPECT_EQ(*full, "failed");
  EXPECT_EQ(ReadFileBytes(file), before);
  // Without the limit the same change saves and reads back.
  EXPECT_EQ(save(), "saved");
  EXPECT_EQ(TestSet(file).Name(), "new");
}

// An item whose save flag is FALSE is skipped by Save(store, FALSE) and written only with TRUE.
// Its result tells which happened.
TEST(ProfileStoreTest, ItemsWithoutSaveFlagAreWrittenOnlyWhenForced) {
  TempFolder dir;
  std::string file = dir.Join("t.ini");
  TestSet set(file);
  CIntProfileItem item("Loose", FALSE, 0);
  item.SetValue(4);
  EXPECT_FALSE(item.Save(set, FALSE));
  EXPECT_EQ(set.GetInt("Loose", 0), 0);
  EXPECT_TRUE(item.Save(set, TRUE));
  EXPECT_EQ(set.GetInt("Loose", 0), 4);
}

// The Title key gives the count and TitleN the entries: a missing entry reads as empty, entries
// past the count are ignored, and a negative count gives an empty list.
TEST(ProfileStoreTest, ListsReadCountAndNumberedEntries) {
  TempFolder dir;
  std::string file = dir.Join("t.ini");
  WriteFileBytes(file, "[Settings]\r\nTitle=3\r\nTitle0=a\r\nTitle2=c\r\nTitle3=never\r\n");
  EXPECT_EQ(Entries(TestSet(file).Titles()), "<a><><c>");

  WriteFileBytes(file, "[Settings]\r\nTitle=-2\r\nTitle0=a\r\n");
  EXPECT_TRUE(TestSet(file).Titles().IsEmpty());

  // A damaged count does not make the set read billions of keys.
  WriteFileBytes(file, "[Settings]\r\nTitle=2147483647\r\nTitle0=a\r\n");
  TestSet big(file);
  EXPECT_EQ(big.Titles().GetCount(), CStringListProfileItem::kMaxReadCount);
  EXPECT_EQ(big.Titles().GetHead(), "a");
}

// Save writes at most listMax entries and deletes numbered keys past it, while the same names
// under another section stay.
TEST(ProfileStoreTest, ListsWriteAtMostTheirMaximum) {
  TempFolder dir;
  std::string file = dir.Join("t.ini");
  std::string text = "[Settings]\r\nTitle=25\r\n";
  for (int n = 0; n < 25; ++n)
    text += "Title" + std::to_string(n) + "=s" + std::to_string(n) + "\r\n";
  text += "[Other]\r\nTitle0=kept\r\n";
  WriteFileBytes(file, text);
  {
    TestSet set(file, 20);
    EXPECT_EQ(set.Titles().GetCount(), 25);  // the maximum limits writing only
    set.Save();
  }
  TestSet reread(file);
  // The count is rewritten to 20, and Title20 to Title24 are gone.
  EXPECT_EQ(reread.GetInt("Title", 0), 20);
  EXPECT_EQ(reread.GetString("Title19", ""), "s19");
  EXPECT_EQ(reread.GetString("Title20", "gone"), "gone");
  EXPECT_EQ(reread.GetString("Title24", "gone"), "gone");
  EXPECT_EQ(reread.ReadValue("Other", "Title0", ""), "kept");
}

// Emptying a list removes its count and every entry. An empty last entry is still written, as
// "Title1=".
TEST(ProfileStoreTest, EmptiedListLeavesNoKeys) {
  TempFolder dir;
  std::string file = dir.Join("t.ini");
  WriteFileBytes(file, "[Settings]\r\nName=x\r\nTitle=2\r\nTitle0=a\r\nTitle1=\r\n");
  {
    TestSet set(file);
    set.Titles().RemoveAll();
    set.Save();
  }
  EXPECT_EQ(ReadFileBytes(file), "[Settings]\r\nName=x\r\n");
  {
    TestSet set(file);
    set.Titles().AddTail("inbox,Inbox");
    set.Titles().AddTail("");
    set.Save();
  }
  EXPECT_EQ(ReadFileBytes(file),
            "[Settings]\r\nName=x\r\nTitle=2\r\nTitle0=inbox,Inbox\r\nTitle1=\r\n");
}

// A store never opened reads only defaults, even though the file says Count=1. It refuses writes,
// and its Save leaves the file untouched.
TEST(ProfileStoreTest, UnboundStoreReadsDefaultsAndWritesNothing) {
  TempFolder dir;
  std::string file = dir.Join("t.ini");
  WriteFileBytes(file, "[Settings]\r\nCount=1\r\n");
  TestSet set(file, 0, /*open=*/false);
  EXPECT_EQ(set.Count(), 7);
  EXPECT_FALSE(set.WriteValue("Settings", "Count", "2"));
  set.Save();
  EXPECT_EQ(ReadFileBytes(file), "[Settings]\r\nCount=1\r\n");
}

}  // namespace

// Reading once: the values come from the file as it was read, a write made
// through the store is read back at once, and the default stands for a
// missing key or file as it does without the scope.
TEST(ProfileStoreTest, ReadOnceSeesOneVersionAndItsOwnWrites) {
  TempFolder dir;
  std::string file = dir.Join("set.ini");
  WriteFileBytes(file, "[Settings]\r\nName=first\r\nCount=3\r\n");
  TestSet set(file);
  CReadOnce once(set);
  EXPECT_TRUE(set.FoundFile());
  // The file changes while once is alive.
  WriteFileBytes(file, "[Settings]\r\nName=second\r\nCount=4\r\n");
  EXPECT_EQ("first", set.GetString("Name", "def").str());
  EXPECT_EQ(3, set.GetInt("Count", 0));
  EXPECT_EQ("def", set.GetString("Missing", "def").str());
  // The write through the store succeeds and its value is read back at once.
  EXPECT_TRUE(set.WriteString("Name", "mine", true));
  EXPECT_EQ("mine", set.GetString("Name", "def").str());
  // After the write, Count gives 4, the value the file was changed to, so the held values now
  // reflect the file as it stands after the write.
  EXPECT_EQ(4, set.GetInt("Count", 0));

  TestSet none(dir.Join("none.ini"));
  CReadOnce noFile(none);
  EXPECT_FALSE(none.FoundFile());
  EXPECT_EQ("def", none.GetString("Name", "def").str());
  EXPECT_EQ(7, none.GetInt("Count", 7));
  // An empty file is a file found; a folder of that name is none.
  WriteFileBytes(dir.Join("empty.ini"), "");
  TestSet empty(dir.Join("empty.ini"));
  CReadOnce emptyFile(empty);
  EXPECT_TRUE(empty.FoundFile());
  // dir.path() names a folder, so the store finds no file.
  TestSet folder(dir.path());
  CReadOnce noFolderRead(folder);
  EXPECT_FALSE(folder.FoundFile());
}
