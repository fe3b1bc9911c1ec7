#include "base/mail_address.h"

#include <gtest/gtest.h>

#include <string>

TEST(MailAddressTest, SplitMailAddress) {
  struct Case {
    std::string text, address, name;
  } cases[] = {
      {"Taro Yamada <taro@example.jp>", "taro@example.jp", "Taro Yamada"},
      {"taro@example.jp (Taro Yamada)", "taro@example.jp", "Taro Yamada"},
      {"taro@example.jp", "taro@example.jp", "taro@example.jp"},
      {"\"Yamada, Taro\" <taro@example.jp>", "taro@example.jp", "Yamada, Taro"},
      {"\"taro@example.jp\"", "taro@example.jp", "taro@example.jp"},
      {"<taro@example.jp>", "taro@example.jp", "taro@example.jp"},
      {"Taro <taro@example.jp", "taro@example.jp", "Taro"},
      {"taro@example.jp (Taro", "taro@example.jp", "Taro"},
      // The null address of a bounce is no address: the words beside it
      // must not become one (a reply would go to "MAILER").
      {"Taro <> (x)", "", "x"},
      {"MAILER DAEMON <>", "", "MAILER DAEMON"},
      {"<>", "", ""},
      {"\"Taro <no> \" taro@example.jp", "Taro <no>  taro@example.jp",
       "Taro <no>  taro@example.jp"},
      // Quoted pairs keep their meaning: the character after the backslash.
      {"\"O'Brien, Pat \\\"PJ\\\"\" <pat@example.com>", "pat@example.com", "O'Brien, Pat \"PJ\""},
      {"\"a\\\\b\" <ab@example.com>", "ab@example.com", "a\\b"},
      // 0x5C trail bytes (表) are no backslashes.
      {"\"\x95\x5C\" <hyo@example.jp>", "hyo@example.jp", "\x95\x5C"},
  };
  for (const Case& c : cases) {
    CString address, name;
    SplitMailAddress(c.text.c_str(), address, name);
    EXPECT_EQ(address.str(), c.address) << c.text;
    EXPECT_EQ(name.str(), c.name) << c.text;
  }
}

TEST(MailAddressTest, OutputsKeepWhatTheTextDoesNotSet) {
  CString address, name("Old Name");
  SplitMailAddress("taro@example.jp", address, name);
  EXPECT_EQ(address, "taro@example.jp");
  EXPECT_EQ(name, "Old Name");

  CString emptyAddress, emptyName;
  SplitMailAddress("", emptyAddress, emptyName);
  EXPECT_EQ(emptyAddress, "");
  EXPECT_EQ(emptyName, "");
}
