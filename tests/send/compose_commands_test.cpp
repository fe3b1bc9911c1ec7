// The commands that prepare the compose page and the mail templates: what
// their own step puts into the page, and the page and result they end in,
// over alice's mailbox on a real dovecot.
#include "send/compose_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/user_profile.h"
#include "mail/mime/mime_entity.h"
#include "tests/send/send_fixture.h"
#include "tests/web/step_bench.h"

namespace {

// The subject of the stored message as the page shows it (Shift_JIS).
const char kStoredSubject[] = "\x83\x65\x83\x58\x83\x67";

// Each compose page names its template, its result text, the user and the
// fields the compose commands fill that pages show today.
const char kComposeLine[] =
    "|<!--%AnyMessage%-->|<!--%UserName%-->|<!--%MailToAddress%-->|<!--%RcvMsg_Subject%-->|"
    "<!--%RcvMsg_SeqNo%-->";

// Two signature files listed as Signature0 and Signature1. SignaturePre picks one by index.
const char kSignatures[] = "Signature=2\r\nSignature0=first.txt\r\nSignature1=second.txt\r\n";

class ComposeCommandsTest : public SendFixture {
 protected:
  // Every page template renders as its own name followed by kComposeLine, so a response reads as
  // the template name and the fields joined by '|'.
  void SetUp() override {
    SendFixture::SetUp();
    if (IsSkipped()) return;
    for (const char* name : {"wrt_msg", "close", "tmp_list", "tmp_body"}) {
      m_site.install().Write(std::string("_default/_system/htmlform/") + name + ".kpx",
                             std::string(name) + kComposeLine);
    }
    // The signature files are CRLF text, and the page gets them with LF line ends, as the expected
    // texts show.
    m_site.install().Write("users/alice/first.txt", "Taro\r\n");
    m_site.install().Write("users/alice/second.txt", "Taro Yamada\r\nExample Inc.\r\n");
  }

  // Compose supplies the user name and the Digest "---". ComposeRaw posts the form exactly as
  // given, so rows can leave the credentials out.
  std::string Compose(const std::string& command, const std::string& form) {
    return Post(command, "UserName=alice&Digest=---&" + form);
  }
  std::string ComposeRaw(const std::string& command, const std::string& form) {
    return Post(command, form);
  }

  // The Subject of the page's mail template; "(none)" without one.
  static std::string TemplateSubject(const CTemplatePage& page) {
    if (!page.GetMailTemplate()) return "(none)";
    CString subject;
    page.GetMailTemplate()->GetHeaderValue("Subject", subject);
    return subject.c_str();
  }
};

TEST_F(ComposeCommandsTest, EachCommandRendersItsNextPage) {
  // The first message must be cached before the rows, since the reply and forward rows read
  // message 1 of inbox.
  ASSERT_FALSE(CacheFirstMessage().empty());
  const struct {
    const char* command;
    const char* form;
    std::string page;
  } cases[] = {
      {"OpenSend", "", "wrt_msg||alice|||"},
      {"OpenSend", "ToAddress=bob%40example.com%3Fsubject%3DHi",
       "wrt_msg||alice|bob@example.com?subject=Hi||"},
      {"OpenReply", "Mailbox=inbox&SeqNo=1",
       "wrt_msg||alice||" + std::string(kStoredSubject) + "|1"},
      {"OpenForward", "Mailbox=inbox&SeqNo=1&UID=~",
       "wrt_msg||alice||" + std::string(kStoredSubject) + "|1"},
      {"ListTemplate", "", "tmp_list||alice|||"},
      {"GetTemplate", "TemplateType=7&FileName=a.kmx", "tmp_body||alice|||"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Compose(c.command, c.form), c.page) << c.command << " " << c.form;
  }
}

// A SeqNo of "~" or none, or a form without credentials, closes with code16 before any login. The
// mailbox "../elsewhere" closes without a code after one login. SeqNo 9 closes with code31 after
// one login.
TEST_F(ComposeCommandsTest, ReplyAndForwardFailures) {
  const struct {
    const char* command;
    std::string form;
    const char* page;
    int logins;  // at the mail server
  } cases[] = {
      {"OpenReply", "UserName=alice&Digest=---&Mailbox=inbox&SeqNo=~", "close|code16||||", 0},
      {"OpenReply", "UserName=alice&Digest=---&Mailbox=inbox", "close|code16||||", 0},
      {"OpenForward", "Mailbox=inbox&SeqNo=1", "close|code16||||", 0},
      {"OpenForward", "UserName=alice&Digest=---&Mailbox=..%2Felsewhere&SeqNo=1", "close||alice|||",
       1},
      {"OpenReply", "UserName=alice&Digest=---&Mailbox=inbox&SeqNo=9", "close|code31|alice|||", 1},
  };
  for (const auto& c : cases) {
    const int before = MailLogins();
    EXPECT_EQ(ComposeRaw(c.command, c.form), c.page) << c.form;
    // The login count must rise by exactly the row's count across the request.
    EXPECT_EQ(MailLogins(before + c.logins) - before, c.logins) << c.form;
  }
}

// Drives DoOpenBaseMessage directly on a StepBench. Each row checks the step's result, whether it
// goes on to the next page, and what it hands that page.
TEST_F(ComposeCommandsTest, ReplyAndForwardLendTheMessageAndSelectTheDefaultMailboxAgain) {
  WriteAlice(kSender, std::string(kSignatures) + "SignaturePre=1\r\n");
  ASSERT_FALSE(CacheFirstMessage().empty());
  const struct {
    const char* mailbox;
    const char* seqNo;
    const char* uid;
    bool reply;
    int result;
    bool next;
  } cases[] = {
      {"inbox", "1", "~", true, 0, true},         {"inbox", "1", "", false, 0, true},
      {"inbox", "9", "~", true, 31, false},       {"inbox", "1", "no-such-id", false, 31, false},
      {"../elsewhere", "1", "~", true, 0, false},
  };
  for (const auto& c : cases) {
    const std::string label = std::string(c.mailbox) + " " + c.seqNo + " " + c.uid;
    StepBench bench(kPassword);
    std::unique_ptr<CMimeEntity> message;
    // The opened message comes back through message, and on success the page holds that same
    // object.
    DoOpenBaseMessage(bench.step(), c.mailbox, c.seqNo, c.uid, c.reply, message);
    const CTemplatePage& page = bench.page();
    EXPECT_EQ(bench.step().GetResult(), c.result) << label;
    EXPECT_EQ(bench.step().UsesNext(), c.next) << label;
    // Whatever mailbox the step opened, the store has no current mailbox once it returns.
    EXPECT_TRUE(bench.store()->GetCurrentMailboxName().IsEmpty()) << label;
    EXPECT_EQ(page.GetMessage(), c.next ? message.get() : nullptr) << label;
    if (!c.next) continue;
    ASSERT_TRUE(message) << label;
    EXPECT_EQ(page.GetReplyMode(), c.reply) << label;
    EXPECT_EQ(page.GetForwardMode(), !c.reply) << label;
    // Both rows that go on read message 1 of inbox.
    EXPECT_EQ(page.GetMailbox(), "inbox");
    EXPECT_EQ(page.GetMessageNumber(), "1");
    // Neither successful row leaves a UID on the page.
    EXPECT_TRUE(page.GetMessageUid().IsEmpty()) << label;
    ASSERT_TRUE(page.GetUserProfile());
    // SignaturePre=1 selects second.txt, with LF line ends.
    EXPECT_EQ(page.GetSignatureText(), "Taro Yamada\nExample Inc.\n");
  }
}

TEST_F(ComposeCommandsTest, OpenSendTakesTheAddressAndTheFirstSignature) {
  const struct {
    const char* toAddress;
    const char* settings;
    const char* address;
    const char* signature;
  } cases[] = {
      {"~", "", "", ""},  // SignaturePre -1
      {"bob@example.com", "SignaturePre=0\r\n", "bob@example.com", "Taro\n"},
      {"~", "SignaturePre=2\r\n", "", ""},  // past the list
  };
  // alice's settings are written anew for each row, over the same two signatures. A ToAddress of
  // "~" leaves the address empty. With no SignaturePre there is no signature, and an index past
  // the list gives none either.
  for (const auto& c : cases) {
    WriteAlice(kSender, std::string(kSignatures) + c.settings);
    StepBench bench(kPassword);
    DoOpenSend(bench.step(), c.toAddress);
    EXPECT_EQ(bench.step().GetResult(), 0);
    EXPECT_TRUE(bench.step().UsesNext());
    EXPECT_EQ(bench.page().GetAddressText(), c.address) << c.settings;
    EXPECT_EQ(bench.page().GetSignatureText(), c.signature) << c.settings;
    EXPECT_TRUE(bench.page().GetUserProfile());
  }
}

// The TEMPLATE_ tags of the template page show what this loads.
TEST_F(ComposeCommandsTest, GetTemplateLoadsOnlyAFileOfTheChosenFolder) {
  // Type 0 loads from the system template folder and type 2 from alice's own. Type 7 loads
  // nothing.
  const std::string system = "_default/_system/template/";
  const std::string own = "users/alice/template/";
  m_site.install().Write(system + "a.kmx", "X-Title: greeting\r\nSubject: system\r\n\r\nHi\r\n");
  m_site.install().Write(own + "a.kmx", "Subject: own\r\n\r\nHi\r\n");
  m_site.install().Write(own + "b.kmx", "Subject: inside\r\n\r\nHi\r\n");
  // The two files outside alice's folder: b.kmx has a twin inside it, and c.kmx has none.
  m_site.install().Write("users/x/b.kmx", "Subject: outside\r\n\r\nHi\r\n");
  m_site.install().Write("users/x/c.kmx", "Subject: outside\r\n\r\nHi\r\n");
  // 表 ends in the byte of '\'; its name on disk is UTF-8.
  m_site.install().Write(system + "\xe8\xa1\xa8.kmx", "Subject: kanji\r\n\r\nHi\r\n");
  // Only the last part of the file name is used, after any '/', '\' or drive prefix, and it is
  // looked up in the chosen folder. So "../../x/b.kmx" finds alice's b.kmx, and c.kmx finds
  // nothing. "sub/" is dropped, but the trailing backslash byte inside the Shift_JIS character
  // does not split the name.
  const struct {
    short type;
    const char* fileName;
    const char* subject;
  } cases[] = {
      {0, "a.kmx", "system"},           {2, "a.kmx", "own"},
      {2, "../../x/b.kmx", "inside"},   {2, "..\\..\\x\\b.kmx", "inside"},
      {2, "C:b.kmx", "inside"},         {2, "../../x/c.kmx", "(none)"},
      {0, "sub/\x95\x5c.kmx", "kanji"}, {7, "a.kmx", "(none)"},
  };
  // Every row succeeds as a step and goes on, even when no file loads. Only the template subject
  // shows what was read.
  for (const auto& c : cases) {
    StepBench bench(kPassword);
    DoGetTemplate(bench.step(), c.type, c.fileName);
    EXPECT_EQ(bench.step().GetResult(), 0);
    EXPECT_TRUE(bench.step().UsesNext());
    EXPECT_TRUE(bench.page().GetUserProfile());
    EXPECT_EQ(TemplateSubject(bench.page()), c.subject) << c.type << " " << c.fileName;
  }
}

}  // namespace
