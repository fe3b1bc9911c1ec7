// Uploads to SendMailWithAttach through qnhttpd as curl posts them: files
// arrive byte for byte under their names, an empty file input adds nothing, a
// folded Content-Disposition is one field, a body cut before its closing
// delimiter still sends what came, a file name that climbs stays a name, a
// full disk is said to be full, and a post without a session writes nothing
// at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "tests/e2e/curl_form.h"
#include "tests/e2e/sending_account.h"
#include "tests/support/mail_fields.h"
#include "tests/support/temp_folder.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string Sjis(const char* utf8) {
  return cp932::FromUtf8(utf8);
}

// Every byte value, and line ends and dashes that look like the start of a
// delimiter (curl's boundaries begin with 26 dashes).
std::string BinaryFile() {
  std::string bytes;
  for (int i = 0; i < 65536; ++i) bytes += char((i * 7 + i / 256) & 0xFF);
  for (int at : {0, 1000, 30000, 65000}) {
    bytes.insert(at, "\r\n--------------------------\r\n\r\n--");
  }
  return bytes + "\r\n";
}

// A multipart body written by hand, for what curl cannot send.
const char kBoundary[] = "qn-hand-written";
std::string Part(const std::string& head, const std::string& content) {
  return std::string("--") + kBoundary + "\r\n" + head + "\r\n\r\n" + content + "\r\n";
}
std::string Field(const std::string& name, const std::string& value) {
  return Part("Content-Disposition: form-data; name=\"" + name + "\"", value);
}

class UploadE2eTest : public SendingAccountTest {
 protected:
  void SetUp() override {
    SendingAccountTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!CurlIsInstalled()) GTEST_SKIP() << "/usr/bin/curl is not installed";
  }

  // A file for curl to read.
  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = m_files.Join(name);
    WriteFileBytes(path, bytes);
    return path;
  }
  // The compose form's fields and the given arguments, as alice's browser
  // posts them.
  HttpReply Upload(const std::vector<std::string>& more, const std::string& subject = "upload") {
    std::vector<std::string> args;
    for (const std::string& field :
         std::vector<std::string>{"UserName=alice", "Digest=---", "Next=sent.kpx", "Error=back.kpx",
                                  "txToAddress=bob@example.net", "txSubject=" + subject,
                                  "taMessageBody=see the files"}) {
      args.insert(args.end(), {"--form-string", field});
    }
    args.insert(args.end(), more.begin(), more.end());
    return CurlPost(m_server.Port(), "qnpost?SendMailWithAttach", m_session.Digest(), args);
  }
  MailFields Received() {
    EXPECT_TRUE(m_smtp.WaitForMessages(1)) << m_server.Log();
    const std::vector<smtptest::ReceivedMail> mails = m_smtp.Messages();
    return mails.size() == 1 ? ReadMailFields(mails[0].data) : MailFields();
  }
  // What the installation holds now, less the request log, which every
  // request may add to.
  std::set<std::string> Snapshot() const {
    std::set<std::string> files = InstallationFiles();
    for (auto it = files.begin(); it != files.end();) {
      it = it->rfind("log", 0) == 0 ? files.erase(it) : std::next(it);
    }
    return files;
  }
  // Files (not folders) that alice's working folder holds.
  std::vector<std::string> WorkingFiles() const {
    std::vector<std::string> files;
    const fs::path work = fs::path(m_install.Path()) / "work" / "alice";
    if (!fs::exists(work)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(work)) {
      if (!entry.is_directory()) files.push_back(entry.path().string());
    }
    return files;
  }

  ::TempFolder m_files;
};

TEST_F(UploadE2eTest, FilesArriveByteForByteUnderTheirNames) {
  const std::string binary = BinaryFile();
  const std::string list = Sjis("氏名,部署\r\n山田 太郎,営業部\r\n");
  const HttpReply sent = Upload({
      "--form",
      "flAttach=@" + File("data.bin", binary),
      // An empty file input: a part with an empty name and no content.
      "--form",
      "flAttach=@" + File("empty", "") + ";filename=",
      "--form",
      "flAttach=@" + File("list.csv", list) + ";filename=" + Sjis("名簿.csv"),
  });
  EXPECT_EQ(sent.status, 200);
  EXPECT_NE(sent.body.find(Sjis("メールを送信しました。")), std::string::npos) << sent.body;
  MailFields fields = Received();
  EXPECT_EQ(fields["attachments"], "data.bin=" + HexOf(binary) + ", 名簿.csv=" + HexOf(list));
  EXPECT_EQ(fields["body"], "see the files\n");
  // The temporary copies went with the send.
  EXPECT_EQ(WorkingFiles(), std::vector<std::string>());
}

// No room on the disk for the upload: the page says the disk is full, not
// that the installation may be broken; nothing is sent and nothing is left.
TEST_F(UploadE2eTest, AFullDiskIsSaidToBeFull) {
  m_server.Stop();
  m_server.SetFileSizeLimit(16384);
  ASSERT_TRUE(m_server.Start(m_install.Path(), RealModuleDir())) << m_server.Log();
  m_session.SetPort(m_server.Port());
  const HttpReply sent = Upload({"--form", "flAttach=@" + File("data.bin", BinaryFile())});
  EXPECT_EQ(sent.status, 200);
  EXPECT_NE(sent.body.find(Sjis("ディスクの空き容量が足りないため、書き込めませんでした。")),
            std::string::npos)
      << sent.body;
  EXPECT_EQ(sent.body.find(Sjis("正常にインストールされていない可能性があります")),
            std::string::npos);
  EXPECT_FALSE(m_smtp.WaitForMessages(1, 500));
  EXPECT_EQ(WorkingFiles(), std::vector<std::string>());
}

// Every encoding a reader decodes gives the file back: the binary-safe ones
// byte for byte, the text ones changing line ends only (these files have CR
// LF ones), and none adds a line end to a file that does not end in one.
TEST_F(UploadE2eTest, EveryEncodingGivesTheFileBack) {
  std::string text = "first line\r\nsecond line with = and \t\r\n";
  text += std::string(79 - text.size(), 'x');  // 79 bytes, no line end at the end
  const std::string binary = BinaryFile();
  const struct {
    const char* encodeType;
    bool binary;  // also a binary file
  } cases[] = {
      {"Base64", true},
      {"quoted-printable", true},
      {"quoted-printable:T", false},
      {"quoted-printable:B", true},
      {"uuencode", true},
  };
  size_t count = 0;
  for (const auto& c : cases) {
    SetUserSettings({{"EncodeType", c.encodeType}});
    std::vector<std::pair<std::string, std::string>> files = {{"notes.txt", text}};
    if (c.binary) files.emplace_back("data.bin", binary);
    for (const auto& [name, bytes] : files) {
      SCOPED_TRACE(std::string(c.encodeType) + ", " + name);
      const HttpReply sent = Upload({"--form", "flAttach=@" + File(name, bytes)});
      EXPECT_NE(sent.body.find(Sjis("メールを送信しました。")), std::string::npos) << sent.body;
      ASSERT_TRUE(m_smtp.WaitForMessages(++count)) << m_server.Log();
      const smtptest::ReceivedMail mail = m_smtp.Messages()[count - 1];
      EXPECT_EQ(ReadMailFields(mail.data)["attachments"], name + "=" + HexOf(bytes))
          << mail.data.substr(0, 3000);
    }
  }
}

// A Japanese file name reaches readers that know RFC 2231 or encoded words
// and those that keep an encoded word's bytes: python and ripmime save the
// file under its name.
TEST_F(UploadE2eTest, JapaneseFileNamesReachEveryReader) {
  if (access("/usr/bin/ripmime", X_OK) != 0) GTEST_SKIP() << "ripmime is not installed";
  const std::string bytes = "%PDF-1.4 estimate\r\n";
  const std::string name = "見積書 2026年(改).pdf";
  const HttpReply sent = Upload({"--form", "flAttach=@" + File("estimate.pdf", bytes) +
                                               ";filename=\"" + Sjis(name.c_str()) + "\""});
  EXPECT_NE(sent.body.find(Sjis("メールを送信しました。")), std::string::npos) << sent.body;
  ASSERT_TRUE(m_smtp.WaitForMessages(1)) << m_server.Log();
  const std::string message = m_smtp.Messages()[0].data;
  EXPECT_EQ(ReadMailFields(message)["attachments"], name + "=" + HexOf(bytes)) << message;

  ::TempFolder ripped;
  WriteFileBytes(ripped.Join("mail.eml"), message);
  const std::string command =
      "/usr/bin/ripmime -i " + ripped.Join("mail.eml") + " -d " + ripped.Join("out") + " 2>&1";
  fs::create_directory(ripped.Join("out"));
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::vector<std::string> saved;
  for (const auto& entry : fs::directory_iterator(ripped.Join("out"))) {
    const std::string file = entry.path().filename().string();
    if (file.rfind("textfile", 0) != 0) saved.push_back(file);
  }
  EXPECT_EQ(saved, std::vector<std::string>{name}) << message;
  EXPECT_EQ(ReadFileBytes(ripped.Join("out/" + name)), bytes);
}

TEST_F(UploadE2eTest, AFoldedContentDispositionIsOneField) {
  const std::string body =
      Field("UserName", "alice") + Field("Digest", "---") + Field("Next", "sent.kpx") +
      Field("txToAddress", "bob@example.net") +
      Part("Content-Disposition: form-data;\r\n\tname=\"txSubject\"", "folded") +
      Part(
          "Content-Disposition: form-data;\r\n name=\"flAttach\";\r\n\tfilename=\"folded.txt\"\r\n"
          "Content-Type: text/plain",
          "folded file") +
      "--" + kBoundary + "--\r\n";
  const HttpReply sent = CurlPostBody(m_server.Port(), "qnpost?SendMailWithAttach",
                                      m_session.Digest(), kBoundary, body);
  EXPECT_NE(sent.body.find(Sjis("メールを送信しました。")), std::string::npos) << sent.body;
  MailFields fields = Received();
  EXPECT_EQ(fields["subject"], "folded");
  EXPECT_EQ(fields["attachments"], "folded.txt=" + HexOf("folded file"));
}

TEST_F(UploadE2eTest, ABodyCutBeforeItsClosingDelimiterSendsWhatCame) {
  // The last part runs to the end of the body.
  const std::string body =
      Field("UserName", "alice") + Field("Digest", "---") + Field("Next", "sent.kpx") +
      Field("txToAddress", "bob@example.net") + Field("txSubject", "cut") + "--" + kBoundary +
      "\r\n" + "Content-Disposition: form-data; name=\"flAttach\"; filename=\"cut.txt\"\r\n\r\n" +
      "first line\r\nsecond";
  const HttpReply sent = CurlPostBody(m_server.Port(), "qnpost?SendMailWithAttach",
                                      m_session.Digest(), kBoundary, body);
  EXPECT_NE(sent.body.find(Sjis("メールを送信しました。")), std::string::npos) << sent.body;
  MailFields fields = Received();
  EXPECT_EQ(fields["subject"], "cut");
  EXPECT_EQ(fields["attachments"], "cut.txt=" + HexOf("first line\r\nsecond"));
}

// Read cut at the NUL, the address would be another one than the form's,
// and the file would go out as "a".
TEST_F(UploadE2eTest, AFieldOrFileNameHoldingANulIsABadRequest) {
  const std::string fields =
      Field("UserName", "alice") + Field("Digest", "---") + Field("Next", "sent.kpx");
  const std::string nulFile = std::string("--") + kBoundary +
                              "\r\nContent-Disposition: form-data; name=\"flAttach\"; "
                              "filename=\"a" +
                              std::string(1, '\0') + "b.txt\"\r\n\r\nfile bytes\r\n";
  const std::string bodies[] = {
      Field("txToAddress", std::string("bob@example.net\0,eve@example.net", 32)) +
          Field("txSubject", "nul"),
      Field("txToAddress", "bob@example.net") + Field("txSubject", "nul") + nulFile,
  };
  for (const std::string& parts : bodies) {
    const HttpReply sent =
        CurlPostBody(m_server.Port(), "qnpost?SendMailWithAttach", m_session.Digest(), kBoundary,
                     fields + parts + "--" + kBoundary + "--\r\n");
    EXPECT_EQ(sent.status, 400) << sent.body;
  }
  EXPECT_FALSE(m_smtp.WaitForMessages(1, 500));
}

TEST_F(UploadE2eTest, AFileNameThatClimbsStaysAName) {
  const std::set<std::string> before = Snapshot();
  const fs::path outside = fs::path(m_install.Path()).parent_path();
  const bool existed = fs::exists(outside / "x");
  const HttpReply sent = Upload({
      "--form",
      "flAttach=@" + File("a", "backslashes") + ";filename=..\\..\\x",
      "--form",
      "flAttach=@" + File("b", "slashes") + ";filename=../../x",
  });
  EXPECT_NE(sent.body.find(Sjis("メールを送信しました。")), std::string::npos) << sent.body;
  MailFields fields = Received();
  // Whatever the recipient sees of the names, the bytes are there.
  EXPECT_TRUE(
      InOrder(fields["attachments"], {"=" + HexOf("backslashes") + ", ", "=" + HexOf("slashes")}))
      << fields["attachments"];
  // Only folders of the working folder are new; the files in them went
  // with the send.
  for (const std::string& path : Snapshot()) {
    if (before.count(path)) continue;
    EXPECT_EQ(path.rfind("work/", 0), 0u) << path;
    EXPECT_TRUE(fs::is_directory(fs::path(m_install.Path()) / path)) << path;
  }
  EXPECT_EQ(fs::exists(outside / "x"), existed);
}

TEST_F(UploadE2eTest, APostWithoutASessionWritesNothing) {
  const struct {
    const char* user;
    std::string cookie;
  } cases[] = {
      {"..\\x", ""},
      {"alice", ""},
      {"alice", "0123456789abcdef0123456789abcdef"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " with cookie \"" + c.cookie + "\"");
    const std::set<std::string> before = Snapshot();
    const HttpReply reply =
        CurlPost(m_server.Port(), "qnpost?SendMailWithAttach", c.cookie,
                 {"--form-string", std::string("UserName=") + c.user, "--form-string", "Digest=---",
                  "--form-string", "Next=sent.kpx", "--form-string", "txToAddress=bob@example.net",
                  "--form-string", "txSubject=no session", "--form",
                  "flAttach=@" + File("payload", BinaryFile())});
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body.find(Sjis("メールを送信しました。")), std::string::npos) << reply.body;
    EXPECT_EQ(Snapshot(), before);
  }
  EXPECT_FALSE(m_smtp.WaitForMessages(1, 500));
}

}  // namespace
}  // namespace e2e
