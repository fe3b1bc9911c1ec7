/*
 * Tests how SortMailboxList orders a mailbox list: by the ShowInboxTop flag and the SortMailbox
 * mode, by titles from a mailbox title table, and with a strict comparison when names differ only
 * in case. It also checks AttachMailboxList, which hands the page the caller's list and sorts it
 * only when the page has user settings. MakeList builds entries whose Index records store
 * position, and Names turns a sorted list back into strings for comparison.
 */
#include "web/mailbox_order.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/mailbox_profile.h"
#include "base/user_profile.h"
#include "tests/support/temp_folder.h"
#include "web/template_page.h"

namespace {

// Entries in the store's order (Index 0, 1, ...).
CMailboxList MakeList(const std::vector<std::string>& names) {
  CMailboxList list;
  for (const std::string& name : names) {
    CMailboxEntry entry;
    // Index is the entry's position in the input, so mode 0, which keeps the store's order apart
    // from a raised inbox, can be checked against the input.
    entry.Index = int(list.size());
    entry.Name = name.c_str();
    list.push_back(entry);
  }
  return list;
}

std::vector<std::string> Names(const CMailboxList& list) {
  std::vector<std::string> names;
  for (const CMailboxEntry& entry : list) names.push_back(entry.Name.str());
  return names;
}

// Standard mailboxes are scattered among ordinary names of mixed case, so each mode's moves are
// visible.
const std::vector<std::string> kStoreOrder = {"zeta",  "trash", "Work",   "inbox",
                                              "draft", "alpha", "outbox", "outgoing"};

TEST(MailboxOrderTest, OrdersBySettings) {
  const struct {
    bool showInboxTop;
    int sortMailbox;
    // Mode 2 puts inbox, outbox, outgoing, draft and trash first, then the others without regard
    // to case. Mode 3 puts the others first, and ShowInboxTop lifts inbox above either.
    std::vector<std::string> expected;
  } cases[] = {
      {true, 0, {"inbox", "zeta", "trash", "Work", "draft", "alpha", "outbox", "outgoing"}},
      {false, 2, {"inbox", "outbox", "outgoing", "draft", "trash", "alpha", "Work", "zeta"}},
      {false, 3, {"alpha", "Work", "zeta", "inbox", "outbox", "outgoing", "draft", "trash"}},
      {true, 3, {"inbox", "alpha", "Work", "zeta", "outbox", "outgoing", "draft", "trash"}},
      // Without a title table the standard mailboxes sort by their Japanese
      // titles (ごみ箱, ドラフト, 受信箱, 送信待機箱, 送信箱), after ASCII names.
      {false, 1, {"alpha", "Work", "zeta", "trash", "draft", "inbox", "outgoing", "outbox"}},
  };
  for (const auto& c : cases) {
    CMailboxList list = MakeList(kStoreOrder);
    SortMailboxList(list, c.showInboxTop, c.sortMailbox, nullptr);
    EXPECT_EQ(Names(list), c.expected) << c.showInboxTop << c.sortMailbox;
  }
}

TEST(MailboxOrderTest, TitlesComeFromTheTitleTable) {
  TempFolder folder;
  std::string path = folder.Join("mailbox.ini");
  // No entry for trash: it sorts by its name.
  WriteFileBytes(path,
                 "[Mailbox]\r\nMailboxTitle=3\r\nMailboxTitle0=inbox,b-in\r\n"
                 "MailboxTitle1=zeta,a-zeta\r\nMailboxTitle2=draft\r\n");
  CMailboxProfile titles(path.c_str());
  CMailboxList list = MakeList({"trash", "zeta", "inbox", "draft", "Tango"});
  // Keys here are zeta as a-zeta, inbox as b-in, and draft, Tango and trash by their names, so
  // comparing without case gives a-zeta < b-in < draft < Tango < trash.
  SortMailboxList(list, false, 1, &titles);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"zeta", "inbox", "draft", "Tango", "trash"}));
}

// Two names of one special mailbox would each go before the other as the
// rules read; the order must stay strict or the sort may run off the list.
TEST(MailboxOrderTest, NamesThatDifferInCaseCompareEqual) {
  // Each order is built from a ShowInboxTop flag and a SortMailbox mode.
  const CMailboxOrder orders[] = {{true, 0}, {true, 2}, {false, 2}, {true, 3}, {false, 1}};
  CMailboxList list = MakeList({"inbox", "INBOX", "Trash", "trash", "x", "X"});
  for (const CMailboxOrder& order : orders) {
    for (const CMailboxEntry& a : list) {
      for (const CMailboxEntry& b : list) {
        MailboxSortKey ka = MakeMailboxSortKey(a, nullptr);
        MailboxSortKey kb = MakeMailboxSortKey(b, nullptr);
        // For every pair, including an entry with itself, the order may never put each key before
        // the other.
        EXPECT_FALSE(order(ka, kb) && order(kb, ka)) << a.Name.str() << " " << b.Name.str();
      }
    }
  }
  std::vector<std::string> many;
  // 200 alternating entries give a sort with a broken comparator enough elements to run past the
  // list's ends.
  for (int i = 0; i < 200; ++i) many.push_back(i % 2 ? "INBOX" : "trash");
  CMailboxList big = MakeList(many);
  // With mode 2 and the inbox on top, every INBOX must end up before every trash, and none may be
  // lost.
  SortMailboxList(big, true, 2, nullptr);
  EXPECT_EQ(big.size(), 200u);
  EXPECT_EQ(big.front().Name, "INBOX");
  EXPECT_EQ(big.back().Name, "trash");
}

TEST(MailboxOrderTest, PageKeepsTheListAndSortsOnlyWithSettings) {
  TempFolder folder;
  std::string settingsPath = folder.Join("userinfo.ini");
  CMailboxList list = MakeList({"zeta", "inbox", "alpha"});
  {
    CTemplatePage page;
    page.Initialize();
    AttachMailboxList(page, &list);  // no user settings: the store's order
    // The page holds a pointer to the caller's list, not a copy.
    EXPECT_EQ(page.GetMailboxList(), &list);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"zeta", "inbox", "alpha"}));
  }
  const struct {
    const char* settings;
    std::vector<std::string> expected;
  } cases[] = {
      {"", {"zeta", "inbox", "alpha"}},
      {"ShowInboxTop=TRUE\r\n", {"inbox", "zeta", "alpha"}},
      {"SortMailbox=1\r\n", {"alpha", "zeta", "inbox"}},
  };
  for (const auto& c : cases) {
    CMailboxList mailboxes = MakeList({"zeta", "inbox", "alpha"});
    WriteFileBytes(settingsPath, std::string("[Settings]\r\n") + c.settings);
    CTemplatePage page;
    page.Initialize();
    page.SetUserProfile(std::make_unique<CUserProfile>(settingsPath.c_str()));
    // The list is sorted in place, so the caller's vector shows the result.
    AttachMailboxList(page, &mailboxes);
    EXPECT_EQ(Names(mailboxes), c.expected) << c.settings;
  }
}

}  // namespace
