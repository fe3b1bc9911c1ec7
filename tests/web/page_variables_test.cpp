/*
 * Exercises the template page's variables through PageFixture: each test sets page state such as
 * level, user, session, message, result code or settings, then expands a single line or renders a
 * small template and compares the text. Files written into the test installation (message.ini at
 * several levels, settings.ini, mailbox.ini, qnshare.ini) steer the lookups. Two plain tests check
 * tag-argument extraction and mail-size formatting without a page. Values from outside are checked
 * both where they are HTML-escaped and where they land inside a script string.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/result_codes.h"
#include "base/user_profile.h"
#include "mail/store/mailbox_entry.h"
#include "tests/web/page_fixture.h"
#include "web/display_variables.h"
#include "web/result_variables.h"
#include "web/tag_argument.h"

namespace {

// kEscaped is kHostile with each of its five special characters turned into an entity, so finding
// kEscaped and not kHostile shows the value was escaped exactly once; a second escape would turn
// "&lt;" into "&amp;lt;" and miss.
const char kHostile[] = "<b>\"&'x";
const char kEscaped[] = "&lt;b&gt;&quot;&amp;&#39;x";

class PageVariablesTest : public PageFixture {
 protected:
  // Writes settings.ini with a [Settings] header and CRLF lines, then gives the page a new profile
  // read from it; each call replaces the profile, which the forward-link test relies on when it
  // switches ForwardBody.
  void UseSettings(const std::string& lines) {
    m_install.Write("settings.ini", "[Settings]\r\n" + lines);
    m_page.SetUserProfile(std::make_unique<CUserProfile>(m_install.Join("settings.ini").c_str()));
  }
  // AnyMessage shows the text for the page's result code, so setting the code first decides which
  // message.ini key is looked up.
  std::string Message(int code) {
    m_page.SetResultCode(code);
    return Expand("<!--%AnyMessage%-->");
  }
};

TEST(TagArgumentTest, ArgumentBetweenTheMarkers) {
  const struct {
    const char* tag;
    const char* argument;
  } cases[] = {
      {"DefaultURL-->images/mail.gif<!--", "images/mail.gif"},
      {"DefaultURL-->/images/a.gif<!--", "images/a.gif"},
      {"DefaultURL--><!--", ""},
      {"DefaultURL-->/<!--", ""},
      {"DefaultURL", ""},
      {"DefaultURL-->no end", ""},
      {"a<b>c", ""},
      {"", ""},
  };
  // The argument is the text between "-->" and "<!--" with a leading '/' dropped; without either
  // marker it is empty, e.g. "DefaultURL-->/images/a.gif<!--" gives "images/a.gif".
  for (const auto& c : cases) EXPECT_EQ(ExtractTagArgument(c.tag), c.argument) << c.tag;
}

TEST_F(PageVariablesTest, FormFolderUrls) {
  const struct {
    const char* level;
    const char* user;
    const char* line;
    const char* text;
  } cases[] = {
      {"gold", "", "<!--%DefaultURL-->images/mail.gif<!--%-->",
       "../_default/gold/htmlform/images/mail.gif"},
      {"gold", "", "<!--%DefaultURL--><!--%-->", "../_default/gold/htmlform"},
      {"gold", "", "<!--%DEFAULTURL%-->", "../_default/gold/htmlform"},
      // No level is the _system level everywhere.
      {"", "", "<!--%DefaultURL%-->", "../_default/_system/htmlform"},
      {"", "", "<!--%CurrentURL-->default.css<!--%-->", "../_default/_system/htmlform/default.css"},
      {"gold", "taro", "<!--%CurrentURL-->default.css<!--%-->",
       "../users/taro/htmlform/default.css"},
      // Without the session the server refuses the user's folder: a page
      // for a logged-out browser takes its style from the level.
      {"gold", "taro?", "<!--%CurrentURL-->default.css<!--%-->",
       "../_default/gold/htmlform/default.css"},
      {"gold", "taro", "<!--%DefaultURL%-->", "../_default/gold/htmlform"},
      {"gold", "", "<!--%CurrentURL-->a'b<!--%-->", "../_default/gold/htmlform/a&#39;b"},
  };
  for (const auto& c : cases) {
    // A user name ending in '?' stands for a browser without the session.
    std::string user = c.user;
    // held is false only for a non-empty name ending in '?'; the '?' is then stripped, so "taro?"
    // runs as user "taro" without the session.
    const bool held = user.empty() || user.back() != '?';
    if (!held) user.pop_back();
    m_page.SetLevel(c.level);
    m_page.SetUserName(user.c_str());
    m_page.SetSessionHeld(held);
    // DefaultURL always names the level's folder (_system for an empty level), CurrentURL names
    // the user's folder only with both a user and the session, and the argument is HTML-escaped,
    // as a'b shows.
    EXPECT_EQ(Expand(c.line), c.text) << c.line << " " << c.user;
  }
}

// Every text that comes from outside is escaped, whichever field holds it.
TEST_F(PageVariablesTest, TextsFromOutsideAreEscaped) {
  // The file is written before noCookie is built, so that information object reads
  // UseCookie=FALSE, which is what lets DigestString show the digest.
  m_install.Write("qnshare.ini", "[Settings]\r\nUseCookie=FALSE\r\n");
  CCommonInformation noCookie;
  m_page.SetInformation(&noCookie);
  std::vector<CMailboxEntry> list(1);
  list[0].Name = kHostile;
  auto message = ParseMessage(std::string("Message-Id: <") + kHostile + ">\n\nbody");
  m_page.SetUserName(kHostile);
  m_page.SetAccountName(kHostile);
  m_page.SetDigest(kHostile);
  m_page.SetAddressText(kHostile);
  m_page.SetMailbox(kHostile);
  m_page.SetMessage(message.get());
  m_page.SetMessageArgument(0, kHostile);
  // E_UNKNOWN's text "[%0]" puts message argument 0 into AnyMessage, so the message text also
  // carries the hostile value.
  m_page.SetResultCode(E_UNKNOWN);
  m_install.Write("message.ini", "[Messages]\r\nE_UNKNOWN=[%0]\r\n");
  const char* lines[] = {
      "<!--%UserName%-->",      "<!--%LoginName%-->",    "<!--%DigestString%-->",
      "<!--%MailToAddress%-->", "<!--%Mailbox_Name%-->", "<!--%Mailbox_Title%-->",
      "<!--%MessageId%-->",     "<!--%AnyMessage%-->",
  };
  for (const char* line : lines) {
    std::string text = Expand(line);
    EXPECT_NE(text.find(kEscaped), std::string::npos) << line << ": " << text;
    // Each line must show the escaped form and must not show the raw form anywhere.
    EXPECT_EQ(text.find(kHostile), std::string::npos) << line;
  }
  // With the session held, CurrentURL builds its path from the user name, which must come out
  // escaped as well.
  m_page.SetSessionHeld();
  EXPECT_EQ(Expand("<!--%CurrentURL%-->"), std::string("../users/") + kEscaped + "/htmlform");
  m_page.SetMailboxList(&list);
  // The REPEAT block runs once for the single list entry; Mailbox_Title of a name with no title
  // falls back to the name, so both fields show the escaped name.
  EXPECT_EQ(RenderText("<!--%REPEAT_MAILBOX%-->\r\n<!--%Mailbox_Name%-->|<!--%Mailbox_Title%-->\r\n"
                       "<!--%REPEATDONE_%-->"),
            std::string(kEscaped) + "|" + kEscaped + "\r\n");
}

// Inside the script string of the forward link the value cannot end the
// string, not even after the attribute's and the URL's decoding.
TEST_F(PageVariablesTest, ForwardLinkValuesAreEscapedForTheScriptFirst) {
  auto message = ParseMultipart();
  m_page.SetMessage(message.get());
  m_page.SetForwardMode(true);
  UseSettings("ForwardBody=1\r\n");
  // The address holds a quote, a backslash and "%27", each of which could end the script string
  // after the attribute's or the URL's decoding.
  m_page.SetAddressText("a');alert(1);//\\%27");
  RenderText(
      "<!--%DEFINE_FORWARDLINK%-->\r\n"
      "<A href=\"<!--%MailToAddress%-->\">\r\n"
      "<A href=\"JavaScript:WinOpenFile('<!--%MailToAddress%-->')\">\r\n"
      "<!--%DEFINEDONE_%-->");
  // Forwardable parts: the attachment (line 0), then the embedded message (line 1).
  m_page.SetRepeatIndex(0);
  EXPECT_EQ(Expand("<!--%Display_ForwardLink%-->"), "<A href=\"a&#39;);alert(1);//\\%27\">");
  m_page.SetRepeatIndex(1);
  EXPECT_EQ(Expand("<!--%Display_ForwardLink%-->"),
            "<A href=\"JavaScript:WinOpenFile('a\\x27);alert(1);//\\x5c\\x2527')\">");
  // Outside the link the same value is plainly HTML-escaped again.
  EXPECT_EQ(Expand("<!--%MailToAddress%-->"), "a&#39;);alert(1);//\\%27");
  // Without ForwardBody 1 it is always line 0.
  UseSettings("ForwardBody=2\r\n");
  // rfind from position 0 only tests that the text starts with the line-0 form.
  EXPECT_EQ(Expand("<!--%Display_ForwardLink%-->").rfind("<A href=\"a", 0), 0u);
}

TEST_F(PageVariablesTest, DigestOnlyWithoutCookies) {
  m_page.SetDigest("0123abcd");
  // With the fixture's information the digest is shown as "---", and also with no information at
  // all.
  EXPECT_EQ(Expand("<!--%DigestString%-->"), "---");
  m_page.SetInformation(nullptr);
  EXPECT_EQ(Expand("<!--%DigestString%-->"), "---");
  m_install.Write("qnshare.ini", "[Settings]\r\nUseCookie=FALSE\r\n");
  CCommonInformation noCookie;
  m_page.SetInformation(&noCookie);
  EXPECT_EQ(Expand("<!--%DigestString%-->"), "0123abcd");
}

TEST_F(PageVariablesTest, AnyMessageFileLookUp) {
  auto text = [](const char* where) {
    return std::string("[Messages]\r\nE_NOLOGIN=") + where + "\r\n";
  };
  // The built-in text appears when no message.ini has the code; each file written below overrides
  // it, going from the installation root to _default/_system, then the level, then the user's
  // folder, the most specific present file winning.
  m_page.SetResultCode(E_NOLOGIN);
  std::string builtIn = Expand("<!--%AnyMessage%-->");
  EXPECT_FALSE(builtIn.empty());
  m_install.Write("message.ini", text("install"));
  EXPECT_EQ(Expand("<!--%AnyMessage%-->"), "install");
  m_install.Write("_default/_system/message.ini", text("system"));
  EXPECT_EQ(Expand("<!--%AnyMessage%-->"), "system");
  m_page.SetLevel("gold");
  m_install.Write("_default/gold/message.ini", text("gold"));
  EXPECT_EQ(Expand("<!--%AnyMessage%-->"), "gold");
  m_page.SetUserName("taro");
  m_install.Write("users/taro/message.ini", text("taro"));
  EXPECT_EQ(Expand("<!--%AnyMessage%-->"), "taro");
  // A user name that is no folder name reaches no file of its own.
  m_page.SetUserName("../users/taro");
  // "../users/taro" is not taken as a folder name, so the lookup stops at the level's file.
  EXPECT_EQ(Expand("<!--%AnyMessage%-->"), "gold");
  m_page.SetInformation(nullptr);
  // Without information no message.ini is read and the built-in text returns.
  EXPECT_EQ(Expand("<!--%AnyMessage%-->"), builtIn);
}

TEST_F(PageVariablesTest, AnyMessagePlaceholders) {
  m_install.Write("message.ini",
                  "[Messages]\r\nE_ALREADYLOGIN=in use by %1\r\nI_CREATEMAILBOX=made %1 %2\r\n"
                  "I_RENAMEMAILBOX=%1 to %2\r\nE_NOFILE=%0/%1/%2 %9%1\r\n");
  m_page.SetUserName("taro");
  // For E_ALREADYLOGIN, %1 is the account name if set, else the user name marked "(*)", else
  // "(unknown)".
  EXPECT_EQ(Message(E_ALREADYLOGIN), "in use by taro(*)");
  m_page.SetAccountName("acct");
  EXPECT_EQ(Message(E_ALREADYLOGIN), "in use by acct");
  m_page.SetUserName("");
  m_page.SetAccountName("");
  EXPECT_EQ(Message(E_ALREADYLOGIN), "in use by (unknown)");
  m_page.SetMailbox("box");
  m_page.SetSecondMailbox("new");
  // I_CREATEMAILBOX fills only %1 and leaves %2 as text, while I_RENAMEMAILBOX fills %2 with the
  // second mailbox.
  EXPECT_EQ(Message(I_CREATEMAILBOX), "made box %2");
  EXPECT_EQ(Message(I_RENAMEMAILBOX), "box to new");
  // Arguments fill their placeholders once; what they bring is not searched.
  m_page.SetMessageArgument(0, "%1");
  m_page.SetMessageArgument(1, "one");
  // Argument 0 "%1" is inserted as is and not searched again; %2 and %9 get no value for this code
  // and stay.
  EXPECT_EQ(Message(E_NOFILE), "%1/one/%2 %9one");
  // Success and an unknown code both expand to nothing.
  EXPECT_EQ(Message(RESULT_SUCCESS), "");
  EXPECT_EQ(Message(99), "");
}

TEST_F(PageVariablesTest, CommandResult) {
  for (int code = 0; code <= kLastResultCode; ++code) {
    // These codes count as success; every other code up to kLastResultCode expands to "false".
    bool success = code == 0 || code == 33 || code == 35 || code == 37 || code == 39 ||
                   code == 42 || code == 44 || code == 46;
    m_page.SetResultCode(code);
    EXPECT_EQ(Expand("<!--%CommandResult%-->"), success ? "true" : "false") << code;
  }
}

TEST_F(PageVariablesTest, MailboxTitles) {
  m_page.SetMailbox("OUTGOING");
  // OUTGOING has a built-in title given here as raw Shift_JIS bytes; an empty mailbox name has no
  // title.
  EXPECT_EQ(Expand("<!--%Mailbox_Title%-->"), "\x91\x97\x90\x4d\x91\xd2\x8b\x40\x94\xa0");
  m_page.SetMailbox("");
  EXPECT_EQ(Expand("<!--%Mailbox_Title%-->"), "");
  // MailboxTitle is the entry count; each entry is "name,title" or a bare name standing as its own
  // title, and INBOX matches the "inbox" entry; a name with no entry, like trash, shows itself.
  m_install.Write(
      "users/taro/mailbox.ini",
      "[Mailbox]\r\nMailboxTitle=2\r\nMailboxTitle0=inbox,Mine\r\nMailboxTitle1=work\r\n");
  m_page.SetTitleFilePath(m_install.Join("users/taro/mailbox.ini").c_str());
  const struct {
    const char* mailbox;
    const char* title;
  } cases[] = {{"INBOX", "Mine"}, {"work", "work"}, {"trash", "trash"}};
  for (const auto& c : cases) {
    m_page.SetMailbox(c.mailbox);
    EXPECT_EQ(Expand("<!--%Mailbox_Title%-->"), c.title) << c.mailbox;
  }
}

TEST_F(PageVariablesTest, MessageValues) {
  // With no message, and with one lacking Message-Id, MessageId shows "~"; size 0 in mode 1 shows
  // "0 KBytes".
  EXPECT_EQ(Expand("<!--%MessageId%-->"), "~");
  auto without = ParseMessage("Subject: x\n\nbody");
  m_page.SetMessage(without.get());
  EXPECT_EQ(Expand("<!--%MessageId%-->|<!--%Display_MailSize-->1<!--%-->"), "~|0 KBytes");
  auto with = ParseMessage("Message-Id: <abc@example.jp>\n\nbody");
  with->SetSize(5000);
  m_page.SetMessage(with.get());
  // Mode 1 with 5000 bytes gives 5000 / 1024 = 4 (truncated), the third item "KB" replacing the KB
  // unit; with no argument the full byte count is shown.
  EXPECT_EQ(Expand("<!--%MessageId%-->|<!--%Display_MailSize-->1,\"B\",\"KB\"<!--%-->|"
                   "<!--%Display_MailSize%-->"),
            "abc@example.jp|4KB|5000 Bytes");
}

TEST_F(PageVariablesTest, UserSettingsAndCounts) {
  // Without a user profile both settings expand to nothing.
  EXPECT_EQ(Expand("[<!--%SignaturePost%--><!--%Priority%-->]"), "[]");
  UseSettings("SignaturePost=2\r\nPriority=High\r\n");
  std::string shown = Expand("<!--%SignaturePost%-->|<!--%Priority%-->");
  // Only the SignaturePost half is checked; the form of the Priority text is not fixed here.
  EXPECT_EQ(shown.substr(0, 2), "2|");
  m_page.SetNewMailCount(7);
  // Without a mailbox list or repeat, count and sequence number expand to 0.
  EXPECT_EQ(Expand("<!--%NewMailCount%-->|<!--%Mailbox_Count%-->|<!--%Mailbox_SeqNo%-->"), "7|0|0");
}

// Where the example of a quoted unit after mode 1 and the rule disagree, the
// rule holds: the second item replaces the bytes unit, the third the KB unit.
TEST(MailSizeTest, ModesAndUnits) {
  // Mode 3 keeps bytes up to 1048576 and KB up to 1073741824, then switches unit: 1048577 / 1024 =
  // 1024 KB and 1073741825 / 1048576 = 1024 MB; mode 2 gives 3000000 / 1048576 = 2 MB; an empty,
  // unknown or negative mode shows bytes.
  const struct {
    uint32_t size;
    const char* argument;
    const char* text;
  } cases[] = {
      {1048576, "3", "1048576 Bytes"},
      {1048577, "3", "1024 KBytes"},
      {1073741824, "3", "1048576 KBytes"},
      {1073741825, "3", "1024 MBytes"},
      {4294967295u, "0", "4294967295 Bytes"},
      {3000000, "2", "2 MBytes"},
      {2048, "", "2048 Bytes"},
      {2048, "9", "2048 Bytes"},
      {2048, "-1", "2048 Bytes"},
      {2048, "1,\"KB\"", "2 KBytes"},
      {2048, "1,\"B\",\"KB\"", "2KB"},
      {100, "0,\" bytes, that is\"", "100 bytes, that is"},
      // Repeated items are dropped, so the third unit moves up.
      {2048, "1,B,B,K", "2K"},
      {2048, "1,,K", "2 KBytes"},
  };
  // A quoted item keeps its commas and leading space, so in mode 0 " bytes, that is" replaces the
  // bytes unit whole.
  for (const auto& c : cases) EXPECT_EQ(FormatMailSize(c.size, c.argument), c.text) << c.argument;
}

}  // namespace
