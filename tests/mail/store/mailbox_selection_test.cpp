/*
 * Checks that CMailboxSelection opens the named mailbox when it is built and, only once that
 * succeeded, opens the root again (a null name) when released or destroyed. RecordingStore stands
 * in for the store, logging each OpenMailbox call so each test compares the exact order of calls.
 */
#include "mail/store/mailbox_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/result_codes.h"

namespace {

// A store that records every selection and refuses the mailbox "bad".
class RecordingStore : public CMailStore {
 public:
  int OpenMailbox(const char* name) override {
    // A null name means the root; logging it as "<root>" keeps it apart from the empty name "",
    // which is a case of its own.
    const std::string text = name ? name : "<root>";
    log.push_back(text);
    return text == "bad" ? E_NOMAILBOX : RESULT_SUCCESS;
  }
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// Works in the mailbox and leaves early when asked; what it saw selected.
bool WorkIn(RecordingStore& store, const char* name, bool leaveEarly) {
  // Both early and normal returns pass through this object's destructor, which adds the "<root>"
  // entry.
  CMailboxSelection selection(&store, name);
  if (!selection.IsSelected()) return false;
  if (leaveEarly) return true;
  store.log.push_back("work");
  return true;
}

TEST(MailboxSelectionTest, TheRootIsSelectedAgainOnEveryWayOut) {
  const struct {
    const char* name;
    bool leaveEarly;
    bool selected;
    Log log;
  } cases[] = {
      {"inbox", false, true, {"inbox", "work", "<root>"}},
      {"inbox", true, true, {"inbox", "<root>"}},
      {"", false, true, {"", "work", "<root>"}},
      // A refused mailbox leaves the store as it was.
      {"bad", false, false, {"bad"}},
  };
  for (const auto& c : cases) {
    // A fresh store per case, so no log carries over between cases.
    RecordingStore store;
    EXPECT_EQ(WorkIn(store, c.name, c.leaveEarly), c.selected) << c.name;
    EXPECT_EQ(store.log, c.log) << c.name << " " << c.leaveEarly;
  }
}

TEST(MailboxSelectionTest, ReportsTheStoresCode) {
  RecordingStore store;
  CMailboxSelection refused(&store, "bad");
  EXPECT_FALSE(refused.IsSelected());
  EXPECT_EQ(refused.GetResult(), E_NOMAILBOX);
  CMailboxSelection none(nullptr, "inbox");
  EXPECT_FALSE(none.IsSelected());
  EXPECT_EQ(none.GetResult(), E_NOMAILBOX);
  CMailboxSelection inbox(&store, "inbox");
  EXPECT_TRUE(inbox.IsSelected());
  EXPECT_EQ(inbox.GetResult(), RESULT_SUCCESS);
}

TEST(MailboxSelectionTest, AnEarlyReleaseSelectsTheRootOnce) {
  RecordingStore store;
  {
    CMailboxSelection selection(&store, "inbox");
    selection.Release();
    EXPECT_EQ(store.log, (Log{"inbox", "<root>"}));
    store.log.push_back("page");
    // A second Release adds nothing, and neither does the destructor at the closing brace, so
    // "page" stays last.
    selection.Release();
  }
  EXPECT_EQ(store.log, (Log{"inbox", "<root>", "page"}));
}

}  // namespace
