#include "web/message_list_sort.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mail/mime/mime_entity.h"
#include "mail/store/message_list.h"
#include "tests/web/page_fixture.h"

namespace {

// A text in ISO-2022-JP, as a raw header carries it: JIS X 0208 bytes
// between the escapes.
std::string Jis(const char* jisBytes) {
  return std::string("\x1b$B") + jisBytes + "\x1b(B";
}

class MessageListSortTest : public ::testing::Test {
 protected:
  // headers: header lines separated by "\n".
  void Add(int sequence, const std::string& headers, int size = 0) {
    auto message = ParseMessage(headers + "\n\nbody");
    message->SetSequenceNumber(sequence);
    message->SetSize(size);
    m_list.Append(std::move(message));
  }
  std::vector<int> Order(int sortType, bool reverse) {
    std::unique_ptr<std::vector<CMimeEntity*>> sorted = SortMessageList(&m_list, sortType, reverse);
    std::vector<int> sequences;
    for (CMimeEntity* message : *sorted) sequences.push_back(message->GetSequenceNumber());
    return sequences;
  }

  CMessageList m_list;
};

// Characters compare whole: a double-byte character by its 16-bit value, so
// every single byte (half-width kana included) comes before it, and a trail
// byte that looks like a capital is no letter. ASCII and full-width letters
// fold within their own sets. Equal texts keep sequence order.
TEST_F(MessageListSortTest, SubjectsCompareShiftJisCharacters) {
  Add(4, "Subject: b");
  Add(2, "Subject: B");
  Add(1, "From: nobody");           // no subject
  Add(3, "Subject: " + Jis("#A"));  // full-width A (0x8260)
  Add(5, "Subject: " + Jis("#a"));  // full-width a (0x8281)
  Add(6, "Subject: a");
  Add(7, "Subject: " + Jis("$\""));  // hiragana a (0x82A0)
  Add(8, "Subject: \x1b(I1\x1b(B");  // half-width kana a (0xB1)
  Add(9, "Subject: ~");
  Add(10, "Subject: " + Jis("%B"));   // 0x8361
  Add(11, "Subject: " + Jis("%\""));  // 0x8341: trail byte 'A'
  ASSERT_EQ(std::string(m_list.GetAt(10)->SubjectText()), "");
  EXPECT_EQ(Order(kSortSubject, FALSE), (std::vector<int>{1, 6, 2, 4, 9, 8, 3, 5, 7, 11, 10}));
  EXPECT_EQ(Order(kSortSubject, TRUE), (std::vector<int>{10, 11, 7, 5, 3, 8, 9, 4, 2, 6, 1}));
  // The sort keeps the decoded text in the message.
  EXPECT_EQ(std::string(m_list.GetAt(10)->SubjectText()), "\x83\x41");
}

// Every order is total: equal keys, sizes included, keep sequence order
// forward and the exact reverse of it reversed.
TEST_F(MessageListSortTest, EveryKeyForwardAndReversed) {
  Add(3,
      "From: Taro <taro@example.jp>\nSubject: re: x\nDate: Mon, 2 Jan 2006 10:00:00 +0900\n"
      "X-Priority: 1",
      300);
  Add(1,
      "Resent-From: carol@example.jp (Carol)\nSubject: Hello\n"
      "X-Priority: 5 (Lowest)",
      100);
  Add(2, "From: \"Bob\" <Bob@example.jp>\nSubject: hello\nDate: 1 Jan 2006 23:00:00 +0000", 300);
  Add(5, "Date: Mon, 02 Jan 2006 01:00:00 GMT\nX-MSMail-Priority: Low", 50);
  Add(4, "From: alice@example.jp\nSubject: abc\nDate: 1 Jan 1960 00:00:00 +0000", 100);
  const struct {
    int sortType;
    std::vector<int> forward;
    std::vector<int> reversed;
  } cases[] = {
      {kSortNone, {3, 1, 2, 5, 4}, {5, 4, 3, 2, 1}},
      {kSortSubject, {5, 4, 1, 2, 3}, {3, 2, 1, 4, 5}},
      // No sender sorts first; Resent-From stands in for From.
      {kSortFrom, {5, 4, 2, 1, 3}, {3, 1, 2, 4, 5}},
      // No date is earlier than any date, 1960 included.
      {kSortDate, {1, 4, 2, 3, 5}, {5, 3, 2, 4, 1}},
      {kSortSize, {5, 1, 4, 2, 3}, {3, 2, 4, 1, 5}},
      // Low priority (5) first; no priority header counts as 3.
      {kSortPriority, {1, 5, 2, 4, 3}, {3, 4, 2, 5, 1}},
      {9, {3, 1, 2, 5, 4}, {5, 4, 3, 2, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Order(c.sortType, FALSE), c.forward) << "sort type " << c.sortType;
    EXPECT_EQ(Order(c.sortType, TRUE), c.reversed) << "sort type " << c.sortType << " reversed";
  }
}

TEST_F(MessageListSortTest, EmptyOrMissingListGivesEmptyVector) {
  for (int sortType = 0; sortType <= 5; ++sortType) {
    for (bool reverse : {false, true}) {
      EXPECT_TRUE(SortMessageList(&m_list, sortType, reverse)->empty());
      EXPECT_TRUE(SortMessageList(nullptr, sortType, reverse)->empty());
    }
  }
}

}  // namespace
