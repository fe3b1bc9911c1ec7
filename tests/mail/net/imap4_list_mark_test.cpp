// The list text a saved IMAP4 list carries for its next refresh: a text
// that is not exactly what was written must never be trusted.
#include <gtest/gtest.h>

#include "mail/net/imap4_list_mark.h"

namespace {

TEST(Imap4ListMark, OnlyWhatWasWrittenIsTrusted) {
  struct Case {
    const char* text;
    bool read;
    CImap4ListMark mark;
  };
  const Case cases[] = {
      {"12 42 3", true, {12, 42, 3}},
      {"4294967295 4294967295 0", true, {4294967295LL, 4294967295LL, 0}},
      {"12", true, {12, 0, 0}},  // an older list: its last UID, no validity
      {"", false, {}},
      {"12 42", false, {}},
      {"12 42 3 4", false, {}},
      {"12 x 3", false, {}},
      {"-1 42 3", false, {}},
      {"12  42 3", false, {}},
      {"4294967296 42 3", false, {}},
      {"12 42 99999999999999999999", false, {}},
      {" 12 42 3", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CImap4ListMark mark{7, 7, 7};
    EXPECT_EQ(ParseListMark(c.text, mark), c.read);
    const CImap4ListMark expected = c.read ? c.mark : CImap4ListMark{7, 7, 7};
    EXPECT_EQ(mark.lastUid, expected.lastUid);
    EXPECT_EQ(mark.uidValidity, expected.uidValidity);
    EXPECT_EQ(mark.count, expected.count);
  }
  const CImap4ListMark written{9, 1234, 5};
  CImap4ListMark read;
  ASSERT_TRUE(ParseListMark(FormatListMark(written), read));
  EXPECT_EQ(read.lastUid, 9);
  EXPECT_EQ(read.uidValidity, 1234);
  EXPECT_EQ(read.count, 5);
  EXPECT_FALSE(ParseListMark(nullptr, read));
}

}  // namespace
