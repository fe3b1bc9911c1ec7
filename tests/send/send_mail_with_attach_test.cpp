// SendMailWithAttach against the real peers: uploads and forwarded parts
// arriving intact at the SMTP server, the folder they may come from, and
// requests that fail a check, which must write nothing at all. Every
// request's temporary files are gone when it ends.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/send/form_data_builder.h"
#include "tests/send/send_fixture.h"
#include "tests/support/mail_fields.h"

namespace {

namespace fs = std::filesystem;

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

// Bytes that a careless reader of the form would break: every byte value,
// CR LF, NUL runs, and lines that look like delimiters of the form (a
// delimiter only counts after CR LF).
std::string AwkwardBytes(const std::string& boundary, char seed) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += char(i ^ seed);
  bytes += std::string("\0\0\r\n--\r\n-", 9) + boundary + "\n--" + boundary + "\r\n";
  bytes += "\r\n--" + boundary.substr(0, boundary.size() - 1) + "\r\n.\r\n..\r\n";
  bytes += std::string(3000, '\0') + "\r\n";
  return bytes;
}

class SendMailWithAttachTest : public SendFixture {
 protected:
  // A form from alice's compose page.
  static FormDataBuilder AliceForm() {
    FormDataBuilder form;
    form.Field("Next", "sent.kpx").Field("UserName", "alice").Field("Digest", "---");
    return form;
  }

  // The page line the test templates make, or the bare error page.
  std::string Post(const FormDataBuilder& form, bool closed = true,
                   const std::string& digest = "") {
    std::string body =
        PostBody("SendMailWithAttach", form.Body(closed), form.ContentType(), digest).body;
    if (body.size() >= 2 && body.compare(body.size() - 2, 2, "\r\n") == 0)
      body.resize(body.size() - 2);
    return body;
  }

  MailFields Received(size_t count) {
    EXPECT_TRUE(m_smtp.WaitForMessages(count)) << LogText();
    std::vector<smtptest::ReceivedMail> mails = m_smtp.Messages();
    return mails.size() >= count ? ReadMailFields(mails[count - 1].data) : MailFields();
  }

  bool LogHas(const std::string& line) const { return LogText().find(line) != std::string::npos; }

  // Every path below the installation's working folder.
  std::set<std::string> WorkingFolderTree() const {
    std::set<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(m_site.Join("work"))) {
      paths.insert(entry.path().string());
    }
    return paths;
  }
};

TEST_F(SendMailWithAttachTest, UploadsArriveByteForByteUnderTheirLastNameComponent) {
  FormDataBuilder form = AliceForm();
  const std::string first = AwkwardBytes(form.Boundary(), 0);
  const std::string second = AwkwardBytes(form.Boundary(), 0x5A);
  form.Field("txToAddress", "carol@example.com")
      .Field("txCcAddress", "")
      .Field("TXSUBJECT", "report")
      .Field("taMessageBody", "see attached")
      .File("..\\..\\x", first)
      .File("", "")  // a file input left empty
      .File("C:\\Documents\\photo.bin", second);
  ASSERT_EQ(Post(form), "sent||alice");
  MailFields mail = Received(1);
  EXPECT_EQ(mail["subject"], "report");
  EXPECT_EQ(mail["cc"], "");
  EXPECT_EQ(mail["body"].substr(0, 12), "see attached");
  EXPECT_EQ(mail["attachments"], "x=" + Hex(first) + ", photo.bin=" + Hex(second));
  EXPECT_TRUE(WorkFiles().empty());
}

// A send killed before it could remove its files leaves them for good; the
// next upload of the user removes those a day old, and nothing else.
TEST_F(SendMailWithAttachTest, AnUploadSweepsTheFilesAKilledSendLeft) {
  const struct {
    const char* name;
    int hoursOld;
    bool kept;
  } files[] = {
      {"QNSkilled.tmp", 48, false}, {"QNSa000001.tmp", 25, false},
      {"QNSsending.tmp", 1, true},  // another send of hers still at work
      {"notes.tmp", 48, true},      {"QNSkilled.txt", 48, true},
  };
  for (const auto& f : files) {
    const std::string path = m_site.Join(std::string("work/alice/") + f.name);
    m_site.install().Write(std::string("work/alice/") + f.name, "left");
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(f.hoursOld));
  }
  FormDataBuilder form = AliceForm();
  form.Field("txToAddress", "carol@example.com").File("a.txt", "attached");
  ASSERT_EQ(Post(form), "sent||alice");
  for (const auto& f : files) {
    EXPECT_EQ(fs::exists(m_site.Join(std::string("work/alice/") + f.name)), f.kept) << f.name;
  }
}

TEST_F(SendMailWithAttachTest, ABodyCutBeforeItsClosingDelimiterSendsWhatItHolds) {
  FormDataBuilder form = AliceForm();
  form.Field("txToAddress", "carol@example.com")
      .FileWithoutName("unnamed bytes")
      .Field("taMessageBody", "the last field");
  ASSERT_EQ(Post(form, false), "sent||alice");
  MailFields mail = Received(1);
  EXPECT_EQ(mail["body"].substr(0, 14), "the last field");
  EXPECT_EQ(mail["attachments"], "attach.dat=" + Hex("unnamed bytes"));
  EXPECT_TRUE(WorkFiles().empty());
}

TEST_F(SendMailWithAttachTest, TickedPartsOfAForwardedMessageComeFromTheCache) {
  const std::string picture = AwkwardBytes("pic", 0x11);
  m_site.install().Write("users/alice/cache/127.0.0.1/inbox/7/pic.png", picture);
  m_site.install().Write("users/alice/cache/127.0.0.1/inbox/7/message.dat",
                         "From: bob@example.com\r\nSubject: inner\r\n\r\ninner text\r\n");
  FormDataBuilder form = AliceForm();
  form.Field("txToAddress", "carol@example.com")
      .Field("ckAttach", "image/png:127.0.0.1\\inbox\\7\\pic.png")
      .Field("ckAttach", "MESSAGE/RFC822:127.0.0.1/inbox/7/message.dat");
  ASSERT_EQ(Post(form), "sent||alice");
  MailFields mail = Received(1);
  EXPECT_EQ(mail["parts"],
            "multipart/mixed,text/plain,application/octet-stream,message/rfc822,text/plain");
  EXPECT_EQ(mail["attachments"], "pic.png=" + Hex(picture));
  EXPECT_TRUE(WorkFiles().empty());
}

// A part that cannot be attached ends the send; the upload made before it
// goes too.
TEST_F(SendMailWithAttachTest, APartOutsideTheUsersCacheIsRefused) {
  m_site.install().Write("users/bob/cache/secret.txt", "bob's");
  m_site.install().Write("users/alice/cache/127.0.0.1/inbox/7/pic.png", "alice's");
  fs::create_symlink(m_site.Join("users/bob/cache/secret.txt"),
                     m_site.Join("users/alice/cache/127.0.0.1/inbox/7/link.png"));
  const struct {
    const char* value;
    const char* log;
  } cases[] = {
      {"text/plain:..\\..\\bob\\cache\\secret.txt", ",alice,SendMail,17,"},
      {"text/plain:127.0.0.1/inbox/../../../../bob/cache/secret.txt", ",alice,SendMail,17,"},
      {"image/png:127.0.0.1\\inbox\\7\\link.png", ",alice,SendMail,17,"},
      {"image/png:127.0.0.1\\inbox\\7\\missing.png", ",alice,SendMail,17,"},
      {"image/png:", ",alice,SendMail,17,"},
      {"127.0.0.1\\inbox\\7\\pic.png", ",alice,SendMail,15,"},
  };
  for (const auto& c : cases) {
    FormDataBuilder form = AliceForm();
    form.Field("txToAddress", "carol@example.com")
        .File("upload.txt", "uploaded first")
        .Field("ckAttach", c.value);
    EXPECT_EQ(Post(form).substr(0, 5), "back|") << c.value;
    EXPECT_TRUE(LogHas(c.log)) << c.value << "\n" << LogText();
    EXPECT_TRUE(WorkFiles().empty()) << c.value;
  }
  EXPECT_FALSE(m_smtp.WaitForMessages(1, 300));
}

// Files are made only once the user and the session hold and the
// recipients are resolved: before that not even the working folder is made.
TEST_F(SendMailWithAttachTest, ARequestThatFailsAChecksWritesNothing) {
  m_site.install().Write("users/alice/cache/127.0.0.1/inbox/7/pic.png", "alice's");
  const std::set<std::string> before = WorkingFolderTree();
  const struct {
    const char* user;  // the UserName field, null for none
    const char* to;
    const char* digest;  // the cookie's, "" for alice's
    const char* log;
  } cases[] = {
      {"..\\x", "carol@example.com", "", ",SendMail,18,"},
      {"alice", "carol@example.com", "0123456789abcdef0123456789abcdef", ",alice,SendMail,24,"},
      {nullptr, "carol@example.com", "", ",SendMail,16,"},
      {"alice", "", "", ",alice,SendMail,66,"},
      {"alice", "\"book:nobody\"", "", ",alice,SendMail,29,"},
  };
  for (const auto& c : cases) {
    FormDataBuilder form;
    form.Field("Next", "sent.kpx").Field("Digest", "---").Field("txToAddress", c.to);
    if (c.user) form.Field("UserName", c.user);
    form.File("upload.txt", "uploaded").Field("ckAttach", "image/png:127.0.0.1\\inbox\\7\\pic.png");
    EXPECT_EQ(Post(form, true, c.digest).substr(0, 5), "back|") << c.log;
    EXPECT_TRUE(LogHas(c.log)) << c.log << "\n" << LogText();
    EXPECT_EQ(WorkingFolderTree(), before) << c.log;
  }
  EXPECT_FALSE(fs::exists(WorkFolder()));
  EXPECT_EQ(MailLogins(1), 1);  // only the send that failed at its lookup
  EXPECT_FALSE(m_smtp.WaitForMessages(1, 300));
}

}  // namespace
