// The compose page's recipients, subject and body.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/user_profile.h"
#include "tests/web/page_fixture.h"
#include "web/address_list.h"
#include "web/compose_subject.h"

namespace {

class ComposeTest : public PageFixture {
 protected:
  void UseSettings(const std::string& lines) {
    m_install.Write("settings.ini", "[Settings]\r\n" + lines);
    m_page.SetUserProfile(std::make_unique<CUserProfile>(m_install.Join("settings.ini").c_str()));
  }
  // The message the page answers or forwards.
  void Answer(const std::string& text, bool reply) {
    m_message = ParseMessage(text);
    m_page.SetMessage(m_message.get());
    m_page.SetReplyMode(reply);
    m_page.SetForwardMode(!reply);
  }
  std::string Recipients() {
    return Expand("<!--%SndMsg_To%-->|<!--%SndMsg_Cc%-->|<!--%SndMsg_Bcc%-->");
  }

  std::unique_ptr<CMimeEntity> m_message;
};

const char kAnswered[] =
    "From: Taro <taro@x.jp>\n"
    "Reply-To: list@x.jp\n"
    "To: me@y.jp, \"Yamada, Hanako\" <hanako@y.jp>\n"
    "Cc: jiro@z.jp\n"
    "Subject: Hello\n"
    "\n"
    "line one\n"
    "a <b> & c";

TEST(AddressListTest, NormalizeKeepsEachAddressOnce) {
  const struct {
    const char* text;
    const char* normal;
  } cases[] = {
      {"a@x", "a@x"},
      {" Taro <t@x> ,, h@y ,h@y,", "t@x, h@y"},
      {"\"Yamada, Taro\" <t@x>, h@y", "t@x, h@y"},
      {"\"\x95\x5c\" <t@x>,(\x95\x5c) h@y", "t@x, h@y"},
      {"\"unclosed, a@x", "unclosed, a@x"},
      {" , ,", ""},
  };
  for (const auto& c : cases) {
    CString text(c.text);
    NormalizeAddressList(text);
    EXPECT_EQ(text, c.normal) << c.text;
  }
}

TEST(AddressListTest, MailtoParameters) {
  const struct {
    const char* parameters;
    const char* name;
    bool found;
    const char* value;
  } cases[] = {
      {"cc=b@y&subject=Hi", "subject=", true, "Hi"},
      {"CC=b@y", "cc=", true, "b@y"},
      {"ccx=no&&??cc=yes", "cc=", true, "yes"},
      {"cc=first&cc=second", "cc=", true, "first"},
      {"cc", "cc=", false, "kept"},
      {"", "cc=", false, "kept"},
      {"body=a%20b=c", "body=", true, "a%20b=c"},
  };
  for (const auto& c : cases) {
    CString value("kept");
    EXPECT_EQ(GetMailtoParameter(c.parameters, value, c.name, int(strlen(c.name))), c.found)
        << c.parameters;
    EXPECT_EQ(value, c.value) << c.parameters;
  }
}

// A new-mail page takes everything from its mailto-style address text, as
// given: normalised and escaped, never URL-decoded.
TEST_F(ComposeTest, NewMailTakesTheAddressText) {
  const struct {
    const char* address;
    const char* recipients;
    const char* subject;
    const char* body;
  } cases[] = {
      {"Taro <t@x>, h@y, h@y?cc=Jiro <j@z>&subject=Hi%20<you>", "t@x, h@y|j@z|", "Hi%20&lt;you&gt;",
       ""},
      {"a@x&CC=b@y??Body=line <1>&Subject=s", "a@x|b@y|", "s", "line &lt;1&gt;\r\n"},
      {"?subject=only", "||", "only", ""},
      {"a@x?cc=&body=", "a@x||", "", ""},
      {"", "||", "", ""},
  };
  for (const auto& c : cases) {
    m_page.SetAddressText(c.address);
    EXPECT_EQ(Recipients(), c.recipients) << c.address;
    EXPECT_EQ(Expand("<!--%SndMsg_Subject%-->"), c.subject) << c.address;
    EXPECT_EQ(Expand("<!--%SndMsg_Body%-->"), c.body) << c.address;
  }
  // The parameters count only without a message to answer.
  m_page.SetAddressText("a@x?cc=b@y&subject=s&body=b");
  Answer(kAnswered, false);
  EXPECT_EQ(Recipients(), "||");
  EXPECT_EQ(Expand("<!--%SndMsg_Subject%-->"), "FW: Hello");
}

TEST_F(ComposeTest, ReplyRecipients) {
  const struct {
    const char* settings;  // null: the page has no user settings
    const char* message;
    const char* recipients;
  } cases[] = {
      // Reply-To wins over From; the answered To recipients follow.
      {nullptr, kAnswered, "list@x.jp, me@y.jp, hanako@y.jp|jiro@z.jp|"},
      {"BccToSelf=FALSE\r\n", "From: t@x\nResent-To: r@y\nResent-Cc: c@z\n\nb", "t@x, r@y|c@z|"},
      // ReplyHeaderToCc moves them to Cc.
      {"ReplyHeaderToCc=TRUE\r\nBccToSelf=FALSE\r\n", kAnswered,
       "list@x.jp|me@y.jp, hanako@y.jp, jiro@z.jp|"},
      {"ReplyHeaderToCc=TRUE\r\nBccToSelf=FALSE\r\n", "From: t@x\n\nb", "t@x||"},
      {nullptr, "Subject: nobody\n\nb", "||"},
  };
  for (const auto& c : cases) {
    if (c.settings) {
      UseSettings(c.settings);
    } else {
      m_page.SetUserProfile(nullptr);
    }
    Answer(c.message, true);
    EXPECT_EQ(Recipients(), c.recipients) << c.message;
  }
  // A forward starts without recipients.
  Answer(kAnswered, false);
  EXPECT_EQ(Recipients(), "||");
}

TEST_F(ComposeTest, BlindCopyToSelf) {
  m_page.SetAccountName("taro");
  const struct {
    const char* settings;
    const char* bcc;
  } cases[] = {
      {"BccToSelf=TRUE\r\nMailAddress=@example.jp\r\n", "taro@example.jp"},
      {"BccToSelf=TRUE\r\nMailAddress=Taro <me@example.jp>\r\n", "me@example.jp"},
      {"BccToSelf=TRUE\r\n", ""},
      {"BccToSelf=FALSE\r\nMailAddress=me@example.jp\r\n", ""},
  };
  for (const auto& c : cases) {
    UseSettings(c.settings);
    EXPECT_EQ(Expand("<!--%SndMsg_Bcc%-->"), c.bcc) << c.settings;
  }
  // Mode and message do not matter.
  UseSettings("MailAddress=@example.jp\r\n");
  Answer(kAnswered, true);
  EXPECT_EQ(Expand("<!--%SndMsg_Bcc%-->"), "taro@example.jp");
  m_page.SetMessageNumber("3<");
  m_page.SetMessageUid("u\"1");
  EXPECT_EQ(Expand("<!--%SndMsg_SeqNo%-->|<!--%SndMsg_UID%-->"), "3&lt;|u&quot;1");
}

// Each reply to the last one: the prefixes of the settings, or "Re: " and
// no next prefix without them.
TEST_F(ComposeTest, ReplySubjectsCountUp) {
  const struct {
    const char* settings;
    const char* subjects[4];
  } cases[] = {
      {"ReplyNext=\"Re[%d]: \"\r\n", {"Hello", "Re: Hello", "Re[2]: Hello", "Re[3]: Hello"}},
      {nullptr, {"Hello", "Re: Hello", "Re: Re: Hello", "Re: Re: Re: Hello"}},
      {"ReplyFirst=\"Re: \"\r\nReplyNext=\r\n", {"Hello", "Re: Hello", "Re: Re: Hello", ""}},
  };
  for (const auto& c : cases) {
    if (c.settings) {
      UseSettings(c.settings);
    } else {
      m_page.SetUserProfile(nullptr);
    }
    for (int i = 0; i + 1 < 4 && *c.subjects[i + 1]; ++i) {
      Answer(std::string("Subject: ") + c.subjects[i] + "\n\nb", true);
      EXPECT_EQ(Expand("<!--%SndMsg_Subject%-->"), c.subjects[i + 1]) << c.subjects[i];
    }
  }
  // A forward has its own prefix; neither mode shows the subject as it is,
  // escaped.
  m_page.SetUserProfile(nullptr);
  Answer("Subject: <b>x\n\nb", false);
  EXPECT_EQ(Expand("<!--%SndMsg_Subject%-->"), "FW: &lt;b&gt;x");
  m_page.SetForwardMode(false);
  EXPECT_EQ(Expand("<!--%SndMsg_Subject%-->"), "&lt;b&gt;x");
}

TEST(ComposeSubjectTest, PrefixEdgeCases) {
  const struct {
    const char* subject;
    const char* first;
    const char* next;
    const char* result;
  } cases[] = {
      {"RE: x", "Re: ", "Re[%d]: ", "Re[2]: x"},
      {"re[41]: x", "Re: ", "Re[%d]: ", "Re[42]: x"},
      {"Re[2147483646]: x", "Re: ", "Re[%d]: ", "Re[2147483647]: x"},
      // Numbers past the bound are not counted on.
      {"Re[2147483647]: x", "Re: ", "Re[%d]: ", "Re: Re[2147483647]: x"},
      {"Re[99999999999999999999]: x", "Re: ", "Re[%d]: ", "Re: Re[99999999999999999999]: x"},
      {"Re[-3]: x", "Re: ", "Re[%d]: ", "Re: Re[-3]: x"},
      {"Re[]: x", "Re: ", "Re[%d]: ", "Re: Re[]: x"},
      {"Re", "Re: ", "Re[%d]: ", "Re: Re"},
      {"", "Re: ", "Re[%d]: ", "Re: "},
      // A next prefix without a number is not repeated.
      {"Re^: x", "Re: ", "Re^: ", "Re^: x"},
      {"x", "Re: ", "Re^: ", "Re: x"},
      // Directives other than "%d" stand as they are.
      {"Re: x", "Re: ", "%s[%d]%n: ", "%s[2]%n: x"},
      {"x", "", "", "x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MakeComposeSubject(c.subject, c.first, c.next), c.result) << c.subject;
  }
}

TEST_F(ComposeTest, ReplyBody) {
  m_page.SetSignatureText("--\r\n<sig>");
  const struct {
    const char* settings;
    std::string body;
  } cases[] = {
      // The defaults: the sender, " wrote:", the text quoted with "> ".
      {"", "Taro &lt;taro@x.jp&gt; wrote:\r\n\r\n&gt; line one\r\n&gt; a &lt;b&gt; &amp; c\r\n"},
      {"ReplyFormat=%s %s %n %x\r\nReplyAction=FALSE\r\nReplyEndFormat=<end>\r\n",
       "Taro &lt;taro@x.jp&gt; %s %n %x\r\n\r\n\r\n&lt;end&gt;\r\n"},
      {"ReplyFormat=\r\nReplyTag=\"| \"\r\n", "| line one\r\n| a &lt;b&gt; &amp; c\r\n"},
  };
  for (const auto& c : cases) {
    UseSettings(c.settings);
    Answer(kAnswered, true);
    EXPECT_EQ(Expand("<!--%SndMsg_Body%-->"), c.body + "--\r\n&lt;sig&gt;") << c.settings;
  }
}

// A reply to mail written on a phone: its wave dash, minus, cent sign and
// em dash reach the subject and the quote as themselves, not as geta marks.
TEST_F(ComposeTest, ReplyKeepsCharactersTypedOnPhones) {
  UseSettings("ReplyFormat=\r\n");
  m_page.SetSignatureText("");
  // "10〜12時 −5¢ —" in UTF-8: in the subject as an encoded word, in the
  // body as 8-bit text.
  Answer(
      "Subject: =?UTF-8?B?MTDjgJwxMuaZgiDiiJI1wqIg4oCU?=\n"
      "Content-Type: text/plain; charset=UTF-8\n"
      "Content-Transfer-Encoding: 8bit\n\n"
      "10\xE3\x80\x9C"
      "12\xE6\x99\x82 \xE2\x88\x92"
      "5\xC2\xA2 \xE2\x80\x94",
      true);
  const std::string sjis =
      "10\x81\x60"
      "12\x8E\x9E \x81\x7C"
      "5\x81\x91 \x81\x5C";
  EXPECT_EQ(Expand("<!--%SndMsg_Subject%-->"), "Re: " + sjis);
  EXPECT_EQ(Expand("<!--%SndMsg_Body%-->"), "&gt; " + sjis + "\r\n");
}

TEST_F(ComposeTest, ForwardBody) {
  m_page.SetSignatureText("sig");
  const struct {
    const char* settings;
    std::string body;
  } cases[] = {
      // The "-" in front of each default frame line makes seven dashes.
      {"",
       "------- Forwarded Message\r\n\r\nline one\r\na &lt;b&gt; &amp; c\r\n"
       "\r\n------- End of Forwarded Message\r\nsig"},
      {"ForwardFormat=\r\nForwardEndFormat=\r\nForwardHeader=TRUE\r\n",
       "From: Taro &lt;taro@x.jp&gt;\r\n"},
      // The whole message goes as an attachment: only the signature here.
      {"ForwardBody=2\r\n", "sig"},
  };
  for (const auto& c : cases) {
    UseSettings(c.settings);
    Answer(kAnswered, false);
    const std::string body = Expand("<!--%SndMsg_Body%-->");
    EXPECT_EQ(body.substr(0, c.body.size()), c.body) << c.settings << body;
  }
  // Neither mode: nothing but the signature.
  UseSettings("");
  Answer(kAnswered, true);
  m_page.SetReplyMode(false);
  EXPECT_EQ(Expand("<!--%SndMsg_Body%-->"), "sig");
}

}  // namespace
