/*
 * Tests CTemplatePage through the PageFixture helpers: RenderText renders the given bytes as a
 * template, Expand expands a single line, and Form writes a template into a level's form folder.
 * The tests cover how lines are copied with CR LF, how tags are matched against the variable
 * table, and the REPEAT, CONDITION and DEFINE blocks with their odd cases. They also cover display
 * images that follow the current message, part counts, choosing the form folder by user and level,
 * and rereading a kept template once its file changes in any way.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "base/result_codes.h"
#include "base/user_profile.h"
#include "mail/store/mailbox_entry.h"
#include "tests/web/page_fixture.h"
#include "web/template_variables.h"

namespace {

// Written in place of any tag the variable table does not match.
const std::string kUnknown = "<!--__UNKNOWN_TAG__-->";

class TemplatePageTest : public PageFixture {
 protected:
  // Each entry gets a zero-based Index in list order. The page keeps the address of m_mailboxes,
  // so the vector must live as long as the page uses it.
  void SetMailboxes(const std::vector<const char*>& names) {
    m_mailboxes.clear();
    for (const char* name : names) {
      CMailboxEntry entry;
      entry.Index = int(m_mailboxes.size());
      entry.Name = name;
      m_mailboxes.push_back(entry);
    }
    m_page.SetMailboxList(&m_mailboxes);
  }

  std::vector<CMailboxEntry> m_mailboxes;
};

TEST_F(TemplatePageTest, LinesAreCopiedWithCrLf) {
  // CR LF endings and empty lines are kept, and a last line without an ending gets CR LF.
  EXPECT_EQ(RenderText("a\r\n\r\nb"), "a\r\n\r\nb\r\n");
  // A 1030-character line is broken after 1023 characters: 1023 and CR LF, then the remaining 7
  // and CR LF.
  EXPECT_EQ(RenderText(std::string(1030, 'x')),
            std::string(1023, 'x') + "\r\n" + std::string(7, 'x') + "\r\n");
  // Empty input writes nothing at all, not even a lone CR LF.
  EXPECT_EQ(RenderText(""), "");
}

TEST_F(TemplatePageTest, TagsAreMatchedByPrefixIgnoringCase) {
  const struct {
    const char* line;
    std::string text;
  } cases[] = {
      {"<!--%ProductName%-->", "Quorvane"},
      {"a<!--%PRODUCTNAME%-->b<!--%productversion%-->c", "aQuorvanebVersion 1.0 pl 2c"},
      // The row compares its own length: trailing text in the tag is ignored.
      {"<!--%PRODUCTNAMEX%-->", "Quorvane"},
      // Unclosed: the rest of the line is the tag text, and the line ends.
      {"x<!--%PRODUCTNAME and more", "xQuorvane"},
      {"<!--%NoSuchVariable%-->!", kUnknown + "!"},
      {"<!--%%-->", kUnknown},
      // The minute row compares 13 characters; both spellings are known.
      {"<!--%RcvMsg_Minute%--><!--%RCVMSG_MINUTES%-->", ""},
      {"<!--PRODUCTNAME%-->", "<!--PRODUCTNAME%-->"},
      {"", ""},
  };
  // Expand works on one line, so each case checks tag matching without any block handling.
  for (const auto& c : cases) EXPECT_EQ(Expand(c.line), c.text) << c.line;
}

// No known tag writes the unknown-tag text, rows of values that are still to
// come included; the table has its 92 rows.
TEST_F(TemplatePageTest, EveryRowIsKnown) {
  // The row count is fixed, so adding or removing a row means changing this number.
  ASSERT_EQ(GetVariableRowCount(), 92);
  for (int i = 0; i < GetVariableRowCount(); ++i) {
    // FindVariableRow must return this very row, not an earlier one whose shorter name is a prefix
    // of this name.
    std::string line = std::string("<!--%") + GetVariableRow(i).pszName + "%-->";
    EXPECT_EQ(Expand(line.c_str()).find("UNKNOWN"), std::string::npos) << line;
    EXPECT_EQ(FindVariableRow(GetVariableRow(i).pszName), &GetVariableRow(i)) << line;
  }
}

TEST_F(TemplatePageTest, RepeatBlocks) {
  SetMailboxes({"inbox", "trash", "work"});
  // Marker lines are dropped together with their trailing text. SeqNo counts from 1,
  // BgColor_Repeat takes one colour on odd rows and another on even rows, and outside a block it
  // writes white.
  EXPECT_EQ(RenderText("<!--%REPEAT_MAILBOX%--> not written\r\n"
                       "<!--%Mailbox_SeqNo%-->:<!--%Mailbox_Name%-->:<!--%BgColor_Repeat%-->\r\n"
                       "<!--%REPEATDONE_MAILBOX%--> not written\r\n"
                       "<!--%BgColor_Repeat%-->"),
            "1:inbox:#ffcccc\r\n2:trash:#99cccc\r\n3:work:#ffcccc\r\nwhite\r\n");
  // Blocks of no rows, unknown names and lists that end early.
  const struct {
    const char* name;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"address book", "<!--%REPEAT_ADDRBOOK%-->\r\nx\r\n<!--%REPEATDONE_%-->\r\nend", "end\r\n"},
      {"unknown name", "<!--%REPEAT_NOTHING%-->\r\nx\r\n<!--%REPEATDONE_%-->\r\nend", "end\r\n"},
      {"no message list", "<!--%REPEAT_MESSAGE%-->\r\nx\r\n<!--%REPEATDONE_%-->\r\nend", "end\r\n"},
      {"no end line takes the rest", "<!--%REPEAT_MAILUSER%-->\r\nx\r\nend", ""},
      {"block lines are plain lines inside",
       "<!--%REPEAT_MAILBOX%-->\r\n<!--%CONDITION_X%-->\r\n<!--%REPEATDONE_%-->",
       kUnknown + "\r\n" + kUnknown + "\r\n" + kUnknown + "\r\n"},
      {"an indented marker is no marker", " <!--%REPEAT_MAILBOX%-->", " " + kUnknown + "\r\n"},
      {"a stray end line is a line", "<!--%REPEATDONE_%-->", kUnknown + "\r\n"},
  };
  // With three mailboxes set, the case of lines inside a block writes its CONDITION line once per
  // row, and that tag is unknown there.
  for (const auto& c : cases) EXPECT_EQ(RenderText(c.bytes), c.text) << c.name;
  // Once every block is closed, the repeat index is back to -1.
  EXPECT_EQ(m_page.GetRepeatIndex(), -1);
}

TEST_F(TemplatePageTest, RepeatPastTheListWritesNothingForTheExtraRows) {
  SetMailboxes({"inbox"});
  // MaxAttachFiles=3 in this profile sets the row count of the REPEAT_MAXATTACHFILES block.
  m_install.Write("_default/_system/userinfo.ini", "[Settings]\r\nMaxAttachFiles=3\r\n");
  m_page.SetUserProfile(std::make_unique<CUserProfile>(
      (m_install.path() + "/_default/_system/userinfo.ini").c_str()));
  // Row 1 takes the first mailbox's name and a title text; rows 2 and 3 run past the one-entry
  // list and expand both tags to nothing.
  EXPECT_EQ(RenderText("<!--%REPEAT_MAXATTACHFILES%-->\r\n"
                       "[<!--%MAILBOX_NAME%-->|<!--%MAILBOX_TITLE%-->]\r\n"
                       "<!--%REPEATDONE_%-->"),
            "[inbox|\x8e\xf3\x90\x4d\x94\xa0]\r\n[|]\r\n[|]\r\n");
}

TEST_F(TemplatePageTest, ConditionBlocks) {
  // The parsed multipart message makes RCVMSGPART true and SNDMSGPART false; any text after a
  // marker is dropped.
  auto multipart = ParseMultipart();
  m_page.SetMessage(multipart.get());
  const struct {
    const char* name;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"true condition", "<!--%CONDITION_RCVMSGPART%-->x\r\na\r\n<!--%CONDITIONDONE_%-->x\r\nb",
       "a\r\nb\r\n"},
      {"false condition", "<!--%CONDITION_SNDMSGPART%-->\r\na\r\n<!--%CONDITIONDONE_%-->\r\nb",
       "b\r\n"},
      {"a condition inside a false block replaces the flag",
       "<!--%CONDITION_SNDMSGPART%-->\r\na\r\n<!--%CONDITION_RCVMSGPART%-->\r\nb", "b\r\n"},
      {"a false block hides blocks",
       "<!--%CONDITION_SNDMSGPART%-->\r\n<!--%REPEAT_MAILBOX%-->\r\nr\r\n"
       "<!--%REPEATDONE_%-->\r\n<!--%CONDITIONDONE_%-->\r\nb",
       "b\r\n"},
      {"an unknown condition shows its lines", "<!--%CONDITION_WHATEVER%-->\r\na", "a\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(RenderText(c.bytes), c.text) << c.name;
}

// A refused login asks again with the name typed (escaped, as it came from
// the request); the form that ends a session by its password shows only
// where that is the way on.
TEST_F(TemplatePageTest, ARefusedLoginOffersToEndTheSessionOnlyWhereOneStandsOpen) {
  const char kPage[] =
      "name=<!--%TxUserName%-->\r\n"
      "<!--%CONDITION_FORCELOGOUT%-->\r\n"
      "end\r\n"
      "<!--%CONDITIONDONE_%-->\r\n";
  // Only E_ALREADYLOGIN and E_INVALIDPASSWORD show the block that ends the session.
  const struct {
    int code;
    bool ends;
  } cases[] = {
      {RESULT_SUCCESS, false},   {E_SOCKETCONNECT, false},  {E_AUTHENTICATION, false},
      {E_NOUSER, false},         {E_ALREADYLOGIN, true},    {E_NOLOGIN, false},
      {E_SESSIONTIMEOUT, false}, {E_INVALIDPASSWORD, true},
  };
  // All five HTML-special characters appear, so the expected text checks each one's escape.
  m_page.SetTypedUserName("<b>\"&'x");
  for (const auto& c : cases) {
    m_page.SetResultCode(c.code);
    EXPECT_EQ(RenderText(kPage),
              std::string("name=&lt;b&gt;&quot;&amp;&#39;x\r\n") + (c.ends ? "end\r\n" : ""))
        << c.code;
  }
}

TEST_F(TemplatePageTest, DefineBlocksReplaceEntriesInOrder) {
  // Block lines fill the image entries in order, and lines past the last entry are dropped. No
  // mailbox list is set, so the repeat writes nothing. The display outside any row writes entry 0
  // with its tag expanded, which gives "none 0".
  EXPECT_EQ(RenderText("<!--%DEFINE_MAILBOXIMAGE%-->\r\n"
                       "none <!--%Mailbox_SeqNo%-->\r\n"
                       "first\r\n"
                       "ignored third line\r\n"
                       "<!--%DEFINEDONE_%-->\r\n"
                       "<!--%REPEAT_MAILBOX%-->\r\n<!--%REPEATDONE_%-->\r\n"
                       "<!--%DISPLAY_MAILBOXIMAGE%-->"),
            "none 0\r\n");
  EXPECT_EQ(m_page.GetMailboxImageLines()[1], "first");
  // A shorter block keeps the later entries; an unknown name drops its block.
  RenderText(
      "<!--%DEFINE_PRIORITY%-->\r\nP0\r\n<!--%DEFINEDONE_%-->\r\n"
      "<!--%DEFINE_NOSUCH%-->\r\nZ\r\n<!--%DEFINEDONE_%-->");
  // A one-line block replaces only entry 0, and entry 4 keeps its "&nbsp;".
  EXPECT_EQ(m_page.GetPriorityLines()[0], "P0");
  EXPECT_EQ(m_page.GetPriorityLines()[4], "&nbsp;");
  // With no message set, the priority display writes "&nbsp;".
  EXPECT_EQ(Expand("<!--%DISPLAY_PRIORITY%-->"), "&nbsp;");
}

// A DEFINE line that shows its own variable writes nothing there instead of
// recursing without end.
TEST_F(TemplatePageTest, DefineLinesDoNotRecurse) {
  // Inside the defined line both display tags write nothing, so the stored entry shows as "[]".
  EXPECT_EQ(RenderText("<!--%DEFINE_MAILBOXIMAGE%-->\r\n"
                       "[<!--%DISPLAY_MAILBOXIMAGE%--><!--%DISPLAY_PRIORITY%-->]\r\n"
                       "<!--%DEFINEDONE_%-->\r\n"
                       "<!--%DISPLAY_MAILBOXIMAGE%-->"),
            "[]\r\n");
}

TEST_F(TemplatePageTest, DisplayLinesFollowTheMessage) {
  // With no message set, the checkbox shows the plain mail image with an empty value.
  EXPECT_EQ(Expand("<!--%DISPLAY_MAILIMAGE%-->"),
            "<INPUT type='checkbox' name='ck' value=''>&nbsp;<IMG "
            "src='../_default/_system/htmlform/images/mail.gif' name='img'>");
  // A message with status RO and priority 1 shows the seen image and the red priority image.
  auto read = ParseMultipart("Status: RO\nX-Priority: 1\n");
  m_page.SetMessage(read.get());
  EXPECT_NE(Expand("<!--%DISPLAY_MAILIMAGE%-->").find("images/seen_at.gif'"), std::string::npos);
  EXPECT_EQ(Expand("<!--%DISPLAY_PRIORITY%-->"),
            "<IMG src='../_default/_system/htmlform/images/red.gif'>");
  // A plain message with priority 5 shows the mail image and the blue priority image.
  auto plain = ParseMessage("X-Priority: 5\n\nbody");
  m_page.SetMessage(plain.get());
  EXPECT_NE(Expand("<!--%DISPLAY_MAILIMAGE%-->").find("images/mail.gif'"), std::string::npos);
  EXPECT_NE(Expand("<!--%DISPLAY_PRIORITY%-->").find("images/blue.gif'"), std::string::npos);
}

TEST_F(TemplatePageTest, PartCountsOfTheMessage) {
  // With no message set, a part block writes no rows.
  EXPECT_EQ(RenderText("<!--%REPEAT_MULTIPART%-->\r\np\r\n<!--%REPEATDONE_%-->"), "");
  auto message = ParseMultipart();
  m_page.SetMessage(message.get());
  EXPECT_EQ(m_page.GetPartCount(), 3);
  // Of the message's 3 parts, 2 are inline and 1 is an attachment, which gives two "i" rows and
  // one "a" row.
  EXPECT_EQ(RenderText("<!--%REPEAT_MULTIINLINE%-->\r\ni\r\n<!--%REPEATDONE_%-->\r\n"
                       "<!--%REPEAT_MULTIATTACH%-->\r\na\r\n<!--%REPEATDONE_%-->"),
            "i\r\ni\r\na\r\n");
  // Forwarding offers the attachment and the embedded message.
  EXPECT_EQ(m_page.GetForwardPartCount(), 0);
  m_install.Write("fwd.ini", "[Settings]\r\nForwardBody=1\r\n");
  m_page.SetUserProfile(std::make_unique<CUserProfile>(m_install.Join("fwd.ini").c_str()));
  m_page.SetForwardMode(true);
  // The forward count stays 0 until ForwardBody=1 is in the profile and forward mode is on.
  EXPECT_EQ(m_page.GetForwardPartCount(), 2);
}

TEST_F(TemplatePageTest, TemplatesAreReadFromTheLevelsFormFolder) {
  Form("_system", "sub/menu.kpx", "system menu");
  Form("gold", "menu.kpx", "gold menu");
  m_page.SetLevel("gold");
  CStringPageOutput output;
  // Level gold reads its own folder; the empty level reads _system, where a backslash works as a
  // path separator too.
  EXPECT_TRUE(m_page.Render("menu.kpx", output));
  m_page.SetLevel("");
  EXPECT_TRUE(m_page.Render("sub/menu.kpx", output));
  EXPECT_TRUE(m_page.Render("sub\\menu.kpx", output));
  EXPECT_EQ(output.GetText(), "gold menu\r\nsystem menu\r\nsystem menu\r\n");
  EXPECT_EQ(m_page.GetErrorCode(), 0);
}

// Templates are kept between pages: a kept one must never outlive a change
// of its file, whichever way the file was changed.
TEST_F(TemplatePageTest, AChangedTemplateIsReadAgain) {
  enum How { kInPlace, kByRename };
  // The nanosecond parts are not whole seconds, so a stamp put back must match to the nanosecond.
  const timespec kAnHourAgo = {time(nullptr) - 3600, 123456789};
  const timespec kAMinuteAgo = {time(nullptr) - 60, 5};
  // UTIME_OMIT leaves the modification time as the write set it, so both writes may fall in one
  // tick of the clock.
  const timespec kUntouched = {0, UTIME_OMIT};
  const struct {
    const char* what;
    How how;
    const char* after;
    timespec stampBefore, stampAfter;
  } cases[] = {
      {"edited, same size, new stamp", kInPlace, "new text", kAnHourAgo, kAMinuteAgo},
      {"edited, other size, stamp put back", kInPlace, "newer text", kAnHourAgo, kAnHourAgo},
      {"replaced, same size and stamp", kByRename, "new text", kAnHourAgo, kAnHourAgo},
      // Written in the same tick of the file system's clock as the first.
      {"edited at once, same size", kInPlace, "new text", kUntouched, kUntouched},
  };
  const std::string path = m_install.Join("_default/_system/htmlform/page.kpx");
  const std::string replacement = m_install.Join("_default/_system/htmlform/new.tmp");
  const auto stamp = [](const std::string& file, const timespec& when) {
    const timespec times[2] = {{0, UTIME_OMIT}, when};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
  };
  for (const auto& c : cases) {
    // Each case starts from a new file, so nothing kept from the last case can match.
    std::remove(path.c_str());
    EXPECT_EQ(RenderText("old text"), "old text\r\n") << c.what;
    stamp(path, c.stampBefore);
    EXPECT_EQ(RenderText("old text"), "old text\r\n") << c.what;
    CStringPageOutput output;
    // Rendering by name after the stamp is set gives the page the chance to keep this version.
    ASSERT_TRUE(m_page.Render("page.kpx", output)) << c.what;  // kept now, if ever
    if (c.how == kInPlace) {
      Form("_system", "page.kpx", c.after);
      stamp(path, c.stampAfter);
    } else {
      Form("_system", "new.tmp", c.after);
      // The replacement gets its stamp before the rename, so the path ends up with the stamp the
      // case asks for.
      stamp(replacement, c.stampAfter);
      ASSERT_EQ(std::rename(replacement.c_str(), path.c_str()), 0);
    }
    output.Clear();
    ASSERT_TRUE(m_page.Render("page.kpx", output)) << c.what;
    EXPECT_EQ(output.GetText(), std::string(c.after) + "\r\n") << c.what;
  }
}

TEST_F(TemplatePageTest, SelectFormFolderFallsBackToTheSystemLevel) {
  m_install.Write("users/taro/htmlform/default.css", "");
  Form("gold", "x.kpx", "");
  const struct {
    const char* user;
    const char* level;
    const char* user_after;
    const char* level_after;
  } cases[] = {
      {"taro", "gold", "taro", "gold"}, {"jiro", "gold", "", "_system"}, {"", "gold", "", "gold"},
      {"", "silver", "", "_system"},    {"", "", "", "_system"},
  };
  for (const auto& c : cases) {
    m_page.SetUserName(c.user);
    m_page.SetAccountName(c.user);
    m_page.SetLevel(c.level);
    m_page.SelectFormFolder();
    EXPECT_EQ(m_page.GetUserName(), c.user_after) << c.user << "/" << c.level;
    EXPECT_EQ(m_page.GetAccountName(), c.user_after) << c.user << "/" << c.level;
    EXPECT_EQ(m_page.GetLevel(), c.level_after) << c.user << "/" << c.level;
  }
}

}  // namespace
