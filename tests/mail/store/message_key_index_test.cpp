#include "mail/store/message_key_index.h"

#include <gtest/gtest.h>

#include <string>

#include "mail/mime/mime_entity.h"
#include "mail/store/message_list.h"
#include "tests/mail/store/store_test_support.h"

using storetest::ParseMessage;

namespace {

// Keys that differ only in letter case, twice the same key, a Message-Id in
// angle brackets, and double-byte keys whose trail bytes are 'A' and 'a'
// (0x83 0x41 and 0x83 0x61 are two characters, never each other's case).
std::unique_ptr<CMessageList> KeyedList() {
  auto list = std::make_unique<CMessageList>();
  const char* const keys[] = {"abc", "ABC", "abc", "", "\x83\x41x", "\x83\x61X", "Tail\x83"};
  for (const char* key : keys) {
    auto message = ParseMessage("Message-Id: <Mid@Example>\nSubject: s\n\nbody\n");
    message->SetKey(key);
    list->Append(std::move(message));
  }
  return list;
}

TEST(MessageKeyIndexTest, FindsWhatTheListFindsUnderEitherRule) {
  auto list = KeyedList();
  const char* const ids[] = {"abc",         "ABC",         "Abc",           "abcd",     "ab",
                             "mid@example", "Mid@Example", "<Mid@Example>", "",         "\x83\x41x",
                             "\x83\x41X",   "\x83\x61x",   "\x83\x61X",     "tail\x83", "TAIL\x83"};
  for (KeyMatch match : {KeyMatch::kExact, KeyMatch::kIgnoreCase}) {
    const CMessageKeyIndex index(*list, match);
    for (const char* id : ids) {
      EXPECT_EQ(index.Find(id), list->FindByMessageId(id, match))
          << "'" << id << "' " << (match == KeyMatch::kExact ? "exact" : "any case");
    }
    EXPECT_EQ(index.Find(nullptr), nullptr);
  }
}

TEST(MessageKeyIndexTest, MessagesAddedLaterAreFoundAfterEarlierOnes) {
  auto list = KeyedList();
  CMessageKeyIndex index(*list, KeyMatch::kIgnoreCase);
  EXPECT_EQ(index.Find("new"), nullptr);
  auto message = ParseMessage("Subject: s\n\nbody\n");
  message->SetKey("New");
  list->Append(std::move(message));
  index.Add(list->GetAt(list->GetCount() - 1));
  EXPECT_EQ(index.Find("NEW"), list->GetAt(list->GetCount() - 1));
  // An added key equal to one listed before does not take its place.
  auto twin = ParseMessage("Subject: s\n\nbody\n");
  twin->SetKey("ABC");
  list->Append(std::move(twin));
  index.Add(list->GetAt(list->GetCount() - 1));
  EXPECT_EQ(index.Find("abc"), list->GetAt(0));
}

}  // namespace
