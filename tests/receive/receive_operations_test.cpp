#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "base/user_profile.h"
#include "mail/mime/mime_entity.h"
#include "mail/store/mail_store.h"
#include "mail/store/message_list.h"
#include "receive/message_neighbours.h"
#include "receive/sort_type_number.h"
#include "receive/user_context_receive.h"
#include "tests/support/temp_folder.h"

namespace {

// A store that records the removals and copies it is asked for and refuses
// the one whose number text is refused.
class RecordingStore : public CMailStore {
 public:
  explicit RecordingStore(std::string refused = "") : m_refused(std::move(refused)) {}
  BOOL DeleteMessage(const char* seqNo, const char* uid) override {
    calls.push_back(std::string(seqNo) + ":" + uid);
    return m_refused != seqNo;
  }
  BOOL CopyMessage(const char* seqNo, const char* uid, const char* target, bool move) override {
    calls.push_back(std::string(seqNo) + ":" + uid + ">" + target + (move ? "!" : ""));
    return m_refused != seqNo;
  }
  std::vector<std::string> calls;

 private:
  std::string m_refused;
};

struct SelectionCase {
  const char* seqNos;
  const char* uids;
  const char* refused;
  std::vector<std::string> calls;
  bool result;
};

TEST(RemoveMessagesTest, RemovesFromTheHighestNumberDownAndStopsAtARefusal) {
  const SelectionCase cases[] = {
      {"3,5,4", "c,e,d", "", {"5:e", "4:d", "3:c"}, true},
      // 3 stays when 4 is refused.
      {"3,5,4", "c,e,d", "4", {"5:e", "4:d"}, false},
      // Numbers, not texts: 10 goes before 9.
      {"9,10", "i,j", "", {"10:j", "9:i"}, true},
      // Blanks around items are trimmed; the number text reaches the store as trimmed.
      {" 7 , 8 ", "x,y", "", {"8:y", "7:x"}, true},
      // Lists that do not pair remove nothing.
      {"1,2", "a", "", {}, false},
      {"1,1", "a,b", "", {}, false},  // the repeated 1 is dropped
      {"", "", "", {}, false},
      {",,", "a", "", {}, false},
  };
  for (const SelectionCase& c : cases) {
    RecordingStore store(c.refused);
    EXPECT_EQ(RemoveMessages(&store, c.seqNos, c.uids), c.result) << c.seqNos;
    EXPECT_EQ(store.calls, c.calls) << c.seqNos;
  }
  EXPECT_FALSE(RemoveMessages(static_cast<CMailStore*>(nullptr), "1", "a"));
}

TEST(CopyMessagesTest, CopiesInListOrderAndStopsAtARefusal) {
  const SelectionCase cases[] = {
      {"3,5,4", "c,e,d", "", {"3:c>work", "5:e>work", "4:d>work"}, true},
      {"3,5,4", "c,e,d", "5", {"3:c>work", "5:e>work"}, false},
      {"1,2", "a", "", {}, false},
  };
  for (const SelectionCase& c : cases) {
    RecordingStore store(c.refused);
    EXPECT_EQ(CopyMessages(&store, c.seqNos, c.uids, "work", FALSE), c.result) << c.seqNos;
    EXPECT_EQ(store.calls, c.calls) << c.seqNos;
  }
  // Each message moved out moves the numbers above it up one place.
  RecordingStore mover;
  EXPECT_TRUE(CopyMessages(&mover, "3,5,4,1", "c,e,d,a", "trash", TRUE));
  EXPECT_EQ(mover.calls,
            (std::vector<std::string>{"3:c>trash!", "4:e>trash!", "3:d>trash!", "1:a>trash!"}));
  EXPECT_FALSE(CopyMessages(static_cast<CMailStore*>(nullptr), "1", "a", "x", FALSE));
}

// A saved list of three: keys "a", none (Message-Id <m2@x>), "c".
std::unique_ptr<CMessageList> SavedList() {
  auto list = std::make_unique<CMessageList>();
  for (const char* key : {"a", "", "c"}) {
    auto entry = std::make_unique<CMimeEntity>();
    if (*key) {
      entry->SetKey(key);
    } else {
      entry->FeedLine(std::string("Message-Id: <m2@x>"));
      entry->FeedLine(std::string(""));
      entry->FinishParse();
    }
    list->Append(std::move(entry));
  }
  return list;
}

TEST(MessageNeighboursTest, NeighboursOfEachPosition) {
  const struct {
    long position;
    const char* previousNumber;  // "-": left as it was
    const char* previousUid;
    const char* nextNumber;
    const char* nextUid;
  } cases[] = {
      {1, "-", "-", "2", "m2@x"}, {2, "1", "a", "3", "c"},        {3, "2", "m2@x", "-", "-"},
      {4, "3", "c", "-", "-"},  // one past the end still has a previous entry
      {5, "-", "-", "-", "-"},    {0, "-", "-", "1", "a"},  // a SeqNo that is no number
      {-7, "-", "-", "-", "-"},   {LONG_MAX, "-", "-", "-", "-"}, {LONG_MIN, "-", "-", "-", "-"},
  };
  std::unique_ptr<CMessageList> list = SavedList();
  for (const auto& c : cases) {
    CString previousNumber = "-", previousUid = "-", nextNumber = "-", nextUid = "-";
    GetPrevious(*list, c.position, previousNumber, previousUid);
    GetNext(*list, c.position, nextNumber, nextUid);
    EXPECT_EQ(previousNumber, c.previousNumber) << c.position;
    EXPECT_EQ(previousUid, c.previousUid) << c.position;
    EXPECT_EQ(nextNumber, c.nextNumber) << c.position;
    EXPECT_EQ(nextUid, c.nextUid) << c.position;
  }
}

TEST(SortTypeNumberTest, SavedNamesInAnyLetterCase) {
  const struct {
    const char* setting;  // null: the key is missing
    int number;
  } cases[] = {
      {"date", 3},     {"DATE", 3}, {"Subject", 1}, {"from", 2}, {"SIZE", 4},
      {"priority", 5}, {"NONE", 0}, {"dates", 0},   {"", 0},     {nullptr, 0},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    std::string path = folder.Join("userinfo.ini");
    WriteFileBytes(path, std::string("[Settings]\r\n") +
                             (c.setting ? std::string("SortType=") + c.setting + "\r\n" : ""));
    CUserProfile settings(path.c_str());
    int number = -1;
    GetSortTypeNumber(settings, number);
    EXPECT_EQ(number, c.number) << (c.setting ? c.setting : "(missing)");
  }
}

}  // namespace
