// Edits of the mailbox title list.
#include "receive/mailbox_title_entry.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

CStringList Titles(std::initializer_list<const char*> entries) {
  CStringList list;
  for (const char* entry : entries) list.AddTail(entry);
  return list;
}

std::vector<std::string> Entries(const CStringList& list) {
  std::vector<std::string> entries;
  for (const CString& entry : list) entries.push_back(entry.c_str());
  return entries;
}

TEST(MailboxTitleEntryTest, SettingATitle) {
  const struct {
    std::initializer_list<const char*> before;
    const char* name;
    const char* title;
    bool set;
    std::vector<std::string> after;
  } cases[] = {
      // The new entry goes to the end; every entry of the name goes.
      {{"inbox,In", "work,Old", "misc", "Work,Older"},
       "WORK",
       "Jobs",
       true,
       {"inbox,In", "misc", "WORK,Jobs"}},
      // An empty title stores the name alone.
      {{"work,Old"}, "work", "", true, {"work"}},
      // The mailbox shows that title already, in another letter case.
      {{"work,Jobs"}, "work", "JOBS", false, {"work,Jobs"}},
      // Another mailbox shows it, by its title or, untitled, by its name.
      {{"home,Jobs", "work"}, "work", "jobs", false, {"home,Jobs", "work"}},
      {{"misc", "work,Old"}, "work", "MISC", false, {"misc", "work,Old"}},
      // A ',' inside a title is the title's.
      {{}, "work", "a,b", true, {"work,a,b"}},
      // ASCII case only: a trail byte that looks like a letter is not folded.
      {{"work,\x83\x41"}, "work", "\x83\x61", true, {"work,\x83\x61"}},
  };
  for (const auto& c : cases) {
    CStringList list = Titles(c.before);
    EXPECT_EQ(bool(SetMailboxTitleEntry(list, c.name, c.title)), c.set) << c.name << c.title;
    EXPECT_EQ(Entries(list), c.after) << c.name << c.title;
  }
}

TEST(MailboxTitleEntryTest, RenamingMovesEveryEntryOfTheName) {
  CStringList list = Titles({"work,Jobs", "inbox", "Work", "workshop,W"});
  EXPECT_TRUE(RenameTitleEntries(list, "work", "jobs"));
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"jobs,Jobs", "inbox", "jobs", "workshop,W"}));
  EXPECT_FALSE(RenameTitleEntries(list, "none", "x"));
}

}  // namespace
