// Whole messages as the SMTP client sends them, read back by python's email
// package: single-part and multipart layout, boundaries, failures.
#include "mail/mime/message_composer.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/mail/mime/compose_test_support.h"
#include "tests/mail/mime/filter_recorder.h"
#include "tests/support/temp_folder.h"

namespace {

using composetest::ReadWithPython;
using composetest::Sjis;
using composetest::SplitCrLf;

// Python expression template for ReadWithPython: "{}" takes a bare field name, and each mailbox of
// that field reads back as "display name <address>", joined with '|'.
const char kMailboxes[] =
    "'|'.join(a.display_name + ' <' + a.addr_spec + '>' for a in m['{}'].addresses)";

// Replaces the template's single "{}" with the field name, so "To" yields m['To'].addresses.
std::string Mailboxes(const std::string& field) {
  std::string e = kMailboxes;
  return e.replace(e.find("{}"), 2, field);
}

// text receives whatever reached the recorder even when ComposeMessage returns false, so a failing
// test can still show the partial output.
bool Compose(const OutgoingMessage& message, std::string& text) {
  codectest::FilterRecorder sink;
  bool ok = ComposeMessage(message, &sink);
  text = sink.Joined();
  return ok;
}

// Fields are Shift_JIS through Sjis. The names hold a comma, and one is a quoted display name, so
// the mailbox text must keep its specials. The body has a lone "." line, a half-width kana pair
// and a trailing empty line.
OutgoingMessage JapaneseMessage() {
  OutgoingMessage message;
  message.fullName = Sjis("山田, 太郎");
  message.sender = "taro@example.jp";
  message.to.AddTail(Sjis("鈴木 一郎 <ichiro@example.jp>"));
  message.cc.AddTail(Sjis("\"佐藤, 花子\" <hanako@example.jp>"));
  message.subject = Sjis("会議の件 について");
  message.body = Sjis("お世話になります。\r\nｶﾞｲﾄﾞです。\r\n.\r\nabc\r\n\r\n");
  return message;
}

// What python's reader should return for JapaneseMessage's body: ｶﾞ comes back as full-width ガ,
// the "." line comes back as written, and the body's final empty line does not come back.
const char kBodyRead[] = "お世話になります。\r\nガイドです。\r\n.\r\nabc\r\n";

class MessageComposerTest : public ::testing::Test {
 protected:
  // Writes the bytes into the per-test temporary folder and returns the full path, which callers
  // store in message.files.
  std::string File(const std::string& name, const std::string& bytes) {
    std::string path = m_folder.Join(name);
    WriteFileBytes(path, bytes);
    return path;
  }

  TempFolder m_folder;
};

TEST_F(MessageComposerTest, SinglePartReadsBackAsSent) {
  std::string text;
  ASSERT_TRUE(Compose(JapaneseMessage(), text));
  std::vector<std::string> read =
      ReadWithPython(text, {Mailboxes("From"), Mailboxes("To"), Mailboxes("Cc"), "m['Subject']",
                            "m.is_multipart()", "m.get_content()"});
  EXPECT_EQ(read[0], "山田, 太郎 <taro@example.jp>");
  EXPECT_EQ(read[1], "鈴木 一郎 <ichiro@example.jp>");
  EXPECT_EQ(read[2], "佐藤, 花子 <hanako@example.jp>");
  EXPECT_EQ(read[3], "会議の件 について");
  EXPECT_EQ(read[4], "False");
  EXPECT_EQ(read[5], kBodyRead);
  // The text part's Content-Type ends the header block.
  EXPECT_NE(text.find("Content-Type: text/plain; charset=iso-2022-jp\r\n\r\n"), std::string::npos);
}

// Attachments pair with names by position, a repeated name included; a name
// holding '/' is the type of a file copied as it is.
TEST_F(MessageComposerTest, MultipartReadsBack) {
  OutgoingMessage message = JapaneseMessage();
  // Three files and three names pair by position. The third name, "message/rfc822", makes that
  // file an embedded message part with no filename.
  for (const char* name : {"a", "b"}) message.files.AddTail(File(name, "attached\r\n").c_str());
  message.files.AddTail(
      File("fwd", "Subject: forwarded\nFrom: x@example.jp\n\nold body\n").c_str());
  message.names.AddTail(Sjis("日本語.txt"));
  message.names.AddTail(Sjis("日本語.txt"));
  message.names.AddTail("message/rfc822");
  std::string text;
  ASSERT_TRUE(Compose(message, text));
  std::vector<std::string> read = ReadWithPython(
      text,
      {"m.get_content_type()", "'|'.join(p.get_content_type() for p in m.iter_parts())",
       "'|'.join(str(p.get_filename()) for p in m.iter_parts())",
       "list(m.iter_parts())[0].get_content()", "list(m.iter_parts())[3].get_content()['Subject']",
       "' '.join(m['X-Attachments'].split())"});
  EXPECT_EQ(read[0], "multipart/mixed");
  EXPECT_EQ(read[1], "text/plain|application/octet-stream|application/octet-stream|message/rfc822");
  EXPECT_EQ(read[2], "None|日本語.txt|日本語.txt|None");
  EXPECT_EQ(read[3], kBodyRead);
  EXPECT_EQ(read[4], "forwarded");
  // The X-Attachments field lists the text after the last '/' of each name, so "message/rfc822"
  // shows as "rfc822".
  EXPECT_EQ(read[5], "日本語.txt; 日本語.txt; rfc822;");  // blanks as a fold leaves them

  std::smatch match;
  // The boundary is the MultiPart prefix followed by 1 to 19 digits, and the closing delimiter
  // "--boundary--" must be the message's last line.
  const std::regex shape("boundary=\"(----------MultiPart_[0-9]{1,19})\"");
  ASSERT_TRUE(std::regex_search(text, match, shape));
  const std::string boundary = match[1];
  EXPECT_EQ(SplitCrLf(text).back(), "--" + boundary + "--");
  // Composing the same message a second time must choose a different boundary.
  std::string again;
  ASSERT_TRUE(Compose(message, again));
  ASSERT_TRUE(std::regex_search(again, match, shape));
  EXPECT_NE(match[1], boundary);
}

TEST_F(MessageComposerTest, UnpairedListsSendTheTextAlone) {
  OutgoingMessage message = JapaneseMessage();
  // Two files but only one name: the lists do not pair, so no multipart is built, though
  // X-Attachments still names the one entry.
  message.files.AddTail(File("a", "x").c_str());
  message.files.AddTail(File("b", "y").c_str());
  message.names.AddTail("a.txt");
  std::string text;
  ASSERT_TRUE(Compose(message, text));
  EXPECT_EQ(text.find("multipart"), std::string::npos);
  EXPECT_NE(text.find("X-Attachments: a.txt;\r\n"), std::string::npos);
}

TEST_F(MessageComposerTest, MissingAttachmentFailsTheMessage) {
  // Whether the name is a plain filename or the message/rfc822 type, a path that was never written
  // fails the whole message.
  for (const char* name : {"a.txt", "message/rfc822"}) {
    OutgoingMessage message = JapaneseMessage();
    message.files.AddTail(m_folder.Join("missing").c_str());
    message.names.AddTail(name);
    std::string text;
    EXPECT_FALSE(Compose(message, text)) << name;
  }
}

}  // namespace
