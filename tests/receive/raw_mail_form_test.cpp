// The form body of the ticked-message removal: named fields, decoding, and
// check boxes that must never pair a number with another message's id.
#include "receive/raw_mail_form.h"

#include <gtest/gtest.h>

#include <string>

namespace {

RawMailForm Parse(const std::string& body) {
  RawMailForm form;
  ParseRawForm(body.data(), int(body.size()), form);
  return form;
}

TEST(RawMailFormTest, FieldsTakeTheirValuesInAnyLetterCase) {
  const RawMailForm form =
      Parse("mailbox=work&NEXT=list.kpx&Error=&UserName=alice&digest=abc&extra=1");
  EXPECT_EQ(form.fields[RawMailForm::kMailbox], "work");
  EXPECT_EQ(form.fields[RawMailForm::kNext], "list.kpx");
  EXPECT_EQ(form.fields[RawMailForm::kError], "confirm.kpx");  // an empty value keeps it
  EXPECT_EQ(form.fields[RawMailForm::kUserName], "alice");
  EXPECT_EQ(form.fields[RawMailForm::kDigest], "abc");
  EXPECT_EQ(form.fields[RawMailForm::kSeqNo], "");
  const RawMailForm empty = Parse("");
  EXPECT_EQ(empty.fields[RawMailForm::kDigest], "~");
  EXPECT_EQ(empty.fields[RawMailForm::kUserName], "~");
}

TEST(RawMailFormTest, ItemsDecode) {
  const struct {
    const char* item;
    std::string decoded;
  } cases[] = {
      {"a+b%2B", "a b+"},
      {"%8E%F3%90M", "\x8E\xF3\x90M"},
      {"%u53D7%u4FE1", "\x8E\xF3\x90\x4D"},  // 受信 as Shift_JIS
      {"%U00e9x", "?x"},                     // CP932 has no é
      {"%uD83D", "?"},                       // a lone surrogate
      {"a%u0000b", "ab"},
      {"%zz%4", "%zz%4"},
      {"%u12G4", "%u12G4"},
      {"100%", "100%"},
      {"a%00b", "a"},  // a decoded NUL ends the item
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(DecodeFormItem(c.item).c_str()), c.decoded) << c.item;
  }
}

// Such a form would be read cut short, so the command refuses it.
TEST(RawMailFormTest, NulsInTheBodyAreFound) {
  const struct {
    std::string body;
    bool holdsNul;
  } cases[] = {
      {"Mailbox=trash%00x&ck3=u3", true},
      {"Mailbox=trash&ck3=u3%00", true},
      {"Mailbox=trash&ck3=u%u0000", true},
      {"Mailbox=trash&ck3=u%U0000", true},
      {std::string("Mailbox=trash\0x&ck3=u3", 22), true},
      {"Mailbox=%%00", true},
      {"Mailbox=100%25&ck3=u3%0", false},
      {"Mailbox=%u0001%01%u00%000", true},
      {"Mailbox=%u0001%01%u00", false},
      {"Mailbox=%2500", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RawFormHoldsNul(c.body.data(), int(c.body.size())), c.holdsNul) << c.body;
  }
}

TEST(RawMailFormTest, CheckBoxesPairNumbersWithTheirIds) {
  const RawMailForm form = Parse("Mailbox=inbox&ck3=u3&ck7=u7&ck3=u3&ck9=&xx12=u12");
  // Repeated items count once; a box without a value adds nothing; the first
  // two characters of a box's name are not looked at.
  EXPECT_EQ(form.fields[RawMailForm::kSeqNo], "3,7,12");
  EXPECT_EQ(form.fields[RawMailForm::kUid], "u3,u7,u12");
}

TEST(RawMailFormTest, BoxesThatCouldPairWronglyAreIgnored) {
  for (const char* body :
       {"ck3%2C9=u3", "ck3,9=u3", "ck3=u3%2Cu9", "ck3=u3%u002Cu9", "ck=u3", "c3=u3", "ck3a=u3",
        "ck-3=u3", "ck+3=u3", "ck3=u%0D3", "ck3=..", "ck3=a%2Fb"}) {
    const RawMailForm form = Parse(body);
    EXPECT_EQ(form.fields[RawMailForm::kSeqNo], "") << body;
    EXPECT_EQ(form.fields[RawMailForm::kUid], "") << body;
  }
}

TEST(RawMailFormTest, ANulByteEndsTheBody) {
  const std::string body("Mailbox=work\0&ck3=u3", 20);
  const RawMailForm form = Parse(body);
  EXPECT_EQ(form.fields[RawMailForm::kMailbox], "work");
  EXPECT_EQ(form.fields[RawMailForm::kSeqNo], "");
}

}  // namespace
