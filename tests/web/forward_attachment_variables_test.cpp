// What a forward offers: the parts of the message with the values the send
// command reads back, and the whole cached message.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/user_profile.h"
#include "mail/store/message_cache.h"
#include "platform/file_system.h"
#include "tests/support/temp_folder.h"
#include "tests/web/page_fixture.h"

namespace {

// "メールの内容"
const char kMessageText[] = "\x83\x81\x81\x5B\x83\x8B\x82\xCC\x93\xE0\x97\x65";
const char kAttachImage[] = "../_default/_system/htmlform/images/attach.gif";
const char kMessageImage[] = "../_default/_system/htmlform/images/message.gif";

// Text, two attachments and an embedded message.
const char kForwarded[] =
    "From: t@x\n"
    "Subject: fw\n"
    "Content-Type: multipart/mixed; boundary=\"b\"\n"
    "\n"
    "--b\n"
    "Content-Type: text/plain\n"
    "\n"
    "hello\n"
    "--b\n"
    "Content-Type: application/pdf\n"
    "Content-Transfer-Encoding: base64\n"
    "Content-Disposition: attachment; filename=\"report.pdf\"\n"
    "\n"
    "UERGIQ==\n"
    "--b\n"
    "Content-Type: image/jpeg; name=\"photo.JPG\"\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "/9j/4A==\n"
    "--b\n"
    "Content-Type: message/rfc822\n"
    "\n"
    "Subject: inner\n"
    "From: a@b\n"
    "\n"
    "inner body\n"
    "--b--";

const char kAttachRows[] =
    "<!--%SndMsg_PartCount%-->\r\n"
    "<!--%REPEAT_FORWARDATTACH%-->\r\n"
    "<!--%SndMsg_AttachName%-->|<!--%SndMsg_AttachPath%-->|<!--%SndMsg_AttachLink%-->|"
    "<!--%SndMsg_AttachDisp%-->\r\n"
    "<!--%REPEATDONE_%-->\r\n";

class ForwardTest : public PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    m_page.SetUserName("taro");
    m_page.SetForwardMode(true);
  }
  void UseSettings(const std::string& lines) {
    m_install.Write("settings.ini", "[Settings]\r\n" + lines);
    m_page.SetUserProfile(std::make_unique<CUserProfile>(m_install.Join("settings.ini").c_str()));
  }
  // The forwarded message, its parts cached under srv\inbox\12.
  void Forward(const char* text) {
    m_message = ParseMessage(text);
    m_message->SetCacheLocation(CFolderLocation(CString("srv\\inbox\\12")));
    m_page.SetMessage(m_message.get());
  }
  std::string Cached(const std::string& relative) {
    return m_install.Join("users/taro/cache/" + relative);
  }

  std::unique_ptr<CMimeEntity> m_message;
};

TEST_F(ForwardTest, EachAttachmentAndEmbeddedMessageIsOffered) {
  UseSettings("ForwardBody=1\r\n");
  Forward(kForwarded);
  const std::string url = "../users/taro/cache/srv/inbox/12/";
  EXPECT_EQ(RenderText(kAttachRows),
            "3\r\n"
            "report.pdf|application/pdf:srv\\inbox\\12\\2\\report.pdf|" +
                url + "2/report.pdf|" + kAttachImage + "\r\n" +
                "photo.JPG|image/jpeg:srv\\inbox\\12\\3\\photo.JPG|" + url + "3/photo.JPG|" + url +
                "3/photo.JPG\r\n" + kMessageText +
                "|message/rfc822:srv\\inbox\\12\\4\\message.dat|srv/inbox/12/4/message.dat|" +
                kMessageImage + "\r\n");
  // The files the send command copies are there: decoded attachments, and
  // the embedded message as it came.
  EXPECT_EQ(ReadFileBytes(Cached("srv/inbox/12/2/report.pdf")), "PDF!");
  EXPECT_EQ(ReadFileBytes(Cached("srv/inbox/12/3/photo.JPG")), "\xff\xd8\xff\xe0");
  EXPECT_EQ(ReadFileBytes(Cached("srv/inbox/12/4/message.dat")),
            "Subject: inner\r\nFrom: a@b\r\n\r\ninner body\r\n");
}

// The message page may have written the file first; it is used as it is.
TEST_F(ForwardTest, AnEmbeddedMessageFileIsWrittenOnce) {
  UseSettings("ForwardBody=1\r\n");
  Forward(kForwarded);
  m_install.Write("users/taro/cache/srv/inbox/12/4/message.dat", "earlier");
  m_page.SetRepeatIndex(2);
  EXPECT_EQ(Expand("<!--%SndMsg_AttachPath%-->"), "message/rfc822:srv\\inbox\\12\\4\\message.dat");
  EXPECT_EQ(ReadFileBytes(Cached("srv/inbox/12/4/message.dat")), "earlier");
  // A message without a cache location has no folder to write into.
  m_message->GetPart(3)->RestoreCacheLocation(CFolderLocation());
  EXPECT_EQ(Expand("<!--%SndMsg_AttachLink%-->"), "message.dat");
  EXPECT_FALSE(fsys::Exists(m_install.Join("users/taro/cache/message.dat").c_str()));
}

// The quoted forward (0) offers the parts as the part-by-part one (1) does.
TEST_F(ForwardTest, AQuotedForwardOffersThePartsToo) {
  Forward(kForwarded);
  UseSettings("ForwardBody=1\r\n");
  const std::string offered = RenderText(kAttachRows);
  ASSERT_NE(offered.find("report.pdf|"), std::string::npos) << offered;
  UseSettings("ForwardBody=0\r\n");
  EXPECT_EQ(RenderText(kAttachRows), offered);
}

// (ForwardBody 0 offers the parts, as 1 does: see above.)
TEST_F(ForwardTest, NothingIsOfferedOutsideAPartByPartForward) {
  const struct {
    const char* settings;
    const char* page;  // the part count alone: no repetition
  } cases[] = {
      {"ForwardBody=3\r\n", "0\r\n"},
      {"ForwardBody=2\r\n", "1\r\n"},
  };
  Forward(kForwarded);
  for (const auto& c : cases) {
    UseSettings(c.settings);
    EXPECT_EQ(RenderText(kAttachRows), c.page) << c.settings;
    m_page.SetRepeatIndex(0);
    EXPECT_EQ(Expand("<!--%SndMsg_AttachName%--><!--%SndMsg_AttachPath%-->"
                     "<!--%SndMsg_AttachLink%-->"),
              "")
        << c.settings;
    m_page.SetRepeatIndex(-1);
  }
  // A whole-message forward shows the message icon anywhere, without a
  // message or a repeat index.
  m_page.SetMessage(nullptr);
  EXPECT_EQ(Expand("<!--%SndMsg_AttachDisp%-->"), kMessageImage);
  EXPECT_EQ(RenderText("<!--%REPEAT_FORWARDMESSAGE%-->\r\nx\r\n<!--%REPEATDONE_%-->\r\n"), "x\r\n");
  m_page.SetForwardMode(false);
  m_page.SetReplyMode(true);
  EXPECT_EQ(Expand("<!--%SndMsg_AttachDisp%-->|<!--%SndMsg_PartCount%-->"), "|0");
  EXPECT_FALSE(fsys::Exists(m_install.Join("users/taro/cache").c_str()));
}

// The value names the message as the send command's ForwardMessage loads it:
// <cache>\<value>.mbc, also for a message whose whole body is an attachment.
TEST_F(ForwardTest, WholeMessageIsNamedByItsCacheFile) {
  UseSettings("ForwardBody=2\r\n");
  m_install.Write("users/taro/cache/srv/inbox/.keep", "");
  const CFolderLocation cache(CString(m_install.Join("users/taro/cache").c_str()));
  const struct {
    const char* id;
    const char* text;
  } cases[] = {
      {"m1", kForwarded},
      {"m2",
       "Content-Type: application/pdf; name=r.pdf\nContent-Transfer-Encoding: base64\n\n"
       "UERGIQ==\n"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<CMimeEntity> message = ParseMessage(c.text);
    ASSERT_TRUE(
        SaveMessageCache(*message, cache, CFolderLocation(CString("srv\\inbox")), c.id, 0, ""));
    m_page.SetMessage(message.get());
    const std::string value = Expand("<!--%FwdMsg_Message%-->");
    EXPECT_EQ(value, std::string("srv\\inbox\\") + c.id);
    CMimeEntity loaded;
    EXPECT_TRUE(LoadMessageCache(loaded, (cache.GetPath() + "\\srv\\inbox").c_str(), c.id));
    EXPECT_TRUE(fsys::IsFile(
        m_install.Join("users/taro/cache/srv/inbox/" + std::string(c.id) + ".mbc").c_str()));
    m_page.SetForwardMode(false);
    EXPECT_EQ(Expand("<!--%FwdMsg_Message%-->"), "");
    m_page.SetForwardMode(true);
  }
  UseSettings("ForwardBody=1\r\n");
  EXPECT_EQ(Expand("<!--%FwdMsg_Message%-->"), "");
}

}  // namespace
