// The SMTP client against a real SMTP server: what arrives is what was meant,
// for every recipient and whatever the texts hold.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/result_codes.h"
#include "mail/net/smtp_client.h"
#include "tests/support/reference_decoders.h"
#include "tests/support/smtp_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// One server for the whole suite: starting it costs more than the tests.
class SmtpServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_server = new smtptest::SmtpServer;
    if (!s_server->Start()) {
      s_log = s_server->Log();
      delete s_server;
      s_server = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete s_server;
    s_server = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(s_server) << "the SMTP server did not start:\n" << s_log; }

  static SmtpRequest Request() {
    SmtpRequest request;
    request.server = "127.0.0.1";
    request.port = s_server->Port();
    request.localHost = "[127.0.0.1]";
    request.accountName = "taro";
    request.mailAddress = "taro@example.jp";
    request.to = "a@example.jp";
    request.subject = "test";
    request.body = "Hello.\r\n";
    request.deleteFiles = false;
    return request;
  }

  // Sends and answers the one message that arrived, or fails the test.
  static bool SendOne(const SmtpRequest& request, smtptest::ReceivedMail* mail) {
    const size_t before = s_server->Messages().size();
    const int result = SmtpSendMail(request);
    EXPECT_EQ(result, RESULT_SUCCESS);
    if (result != RESULT_SUCCESS || !s_server->WaitForMessages(before + 1)) return false;
    const std::vector<smtptest::ReceivedMail> messages = s_server->Messages();
    EXPECT_EQ(messages.size(), before + 1);
    *mail = messages.back();
    return true;
  }

  static smtptest::SmtpServer* s_server;
  static std::string s_log;
};

smtptest::SmtpServer* SmtpServerTest::s_server = nullptr;
std::string SmtpServerTest::s_log;

// The header block: the text up to the first empty line.
std::string Headers(const std::string& data) {
  return data.substr(0, data.find("\r\n\r\n") + 2);
}

// The body of the last part of a multipart message as it arrived: the text
// between its empty line and the closing boundary line.
std::string LastPartBody(const std::string& data) {
  const std::string marker = "boundary=\"";
  const size_t at = data.find(marker);
  if (at == std::string::npos) return "";
  const size_t start = at + marker.size();
  const std::string boundary = "\r\n--" + data.substr(start, data.find('"', start) - start);
  const size_t closing = data.find(boundary + "--");
  const size_t last = data.rfind(boundary, closing - 1);
  const size_t body = data.find("\r\n\r\n", last);
  if (closing == std::string::npos || last == std::string::npos || body > closing) return "";
  return data.substr(body + 4, closing - (body + 4));
}

// Bytes no transfer encoding should mangle: every byte value, runs longer than
// BinHex's run limit, its run marker, and lines that begin with a dot.
std::string BinaryAttachment() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += char(i);
  bytes += std::string(300, 'x') + "\x90\x90\x90" + std::string(70, '\0');
  bytes += "\r\n.\r\n.dot\n";
  unsigned seed = 12345;
  for (int i = 0; i < 5000; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes += char(seed >> 16);
  }
  return bytes;
}

const char kTextAttachment[] = "first line\r\n.dotted\r\n\tand a tab \r\n=equals=\r\nlast\r\n";

}  // namespace

// Every encode type: what a real decoder makes of the part that arrived is
// the file that was sent (the text forms keep text as text: BinHex stores CR
// line ends, quoted-printable CR LF).
TEST_F(SmtpServerTest, EveryEncodeTypeArrivesDecodable) {
  const std::string binary = BinaryAttachment();
  std::string textAsMac = kTextAttachment;
  for (size_t at; (at = textAsMac.find("\r\n")) != std::string::npos;) textAsMac.erase(at + 1, 1);
  struct Case {
    int encodeType;
    bool text;
    std::string expected;
  };
  const Case cases[] = {
      {0, false, binary},         {1, false, binary},         {2, false, binary},
      {3, false, binary},         {4, false, binary},         {4, true, textAsMac},
      {5, true, textAsMac},       {6, false, binary},         {7, false, binary},
      {7, true, kTextAttachment}, {8, true, kTextAttachment}, {9, false, binary},
      {10, false, binary},        {11, false, binary},
  };
  TempFolder folder;
  WriteFileBytes(folder.Join("data.bin"), binary);
  WriteFileBytes(folder.Join("note.txt"), kTextAttachment);
  for (const Case& c : cases) {
    SCOPED_TRACE("encode type " + std::to_string(c.encodeType) + (c.text ? " (text)" : ""));
    SmtpRequest request = Request();
    request.encodeType = c.encodeType;
    request.files = folder.Join(c.text ? "note.txt" : "data.bin").c_str();
    request.names = c.text ? "note.txt" : "data.bin";
    smtptest::ReceivedMail mail;
    ASSERT_TRUE(SendOne(request, &mail));
    std::string decoded, error;
    ASSERT_TRUE(refdecode::Decode(c.encodeType, LastPartBody(mail.data), decoded, &error))
        << error << "\n"
        << mail.data.substr(0, 2000);
    EXPECT_TRUE(decoded == c.expected)
        << "decoded " << decoded.size() << " bytes, sent " << c.expected.size();
  }
}

TEST_F(SmtpServerTest, EveryRecipientOnceAndBccOutOfTheHeader) {
  SmtpRequest request = Request();
  request.to = "\"Suzuki, Ichiro\" <ichiro@example.jp>, jiro@example.jp";
  request.cc = "jiro@example.jp, Saburo <saburo@example.jp>, ichiro@example.jp";
  request.bcc = "shiro@example.jp, saburo@example.jp, hidden@example.jp";
  smtptest::ReceivedMail mail;
  ASSERT_TRUE(SendOne(request, &mail));
  EXPECT_EQ(mail.mailFrom, "taro@example.jp");
  EXPECT_EQ(mail.rcptTos,
            (std::vector<std::string>{"ichiro@example.jp", "jiro@example.jp", "saburo@example.jp",
                                      "shiro@example.jp", "hidden@example.jp"}));
  EXPECT_EQ(mail.data.find("shiro@"), std::string::npos) << mail.data;
  EXPECT_EQ(mail.data.find("hidden@"), std::string::npos) << mail.data;
  EXPECT_NE(Headers(mail.data).find("saburo@example.jp"), std::string::npos) << mail.data;
}

TEST_F(SmtpServerTest, DotsAtLineStartsArriveIntact) {
  SmtpRequest request = Request();
  const std::string body = ".first\r\nsecond\r\n.\r\n..\r\n. \r\nlast.\r\n";
  request.body = body.c_str();
  smtptest::ReceivedMail mail;
  ASSERT_TRUE(SendOne(request, &mail));
  EXPECT_NE(mail.data.find("\r\n\r\n" + body), std::string::npos) << mail.data;
  // The server took nothing after the lone dot for commands.
  EXPECT_EQ(mail.rcptTos, std::vector<std::string>{"a@example.jp"});
}

TEST_F(SmtpServerTest, AnAddressCarryingALineBreakSendsNothing) {
  const size_t before = s_server->Messages().size();
  SmtpRequest request = Request();
  request.to = "a@example.jp, Evil <b@example.jp\r\nRCPT TO:<evil@example.jp>>";
  EXPECT_EQ(SmtpSendMail(request), E_INVALIDPARAMETER);
  request = Request();
  request.mailAddress = "taro@example.jp>\r\nRCPT TO:<evil@example.jp";
  EXPECT_EQ(SmtpSendMail(request), E_INVALIDPARAMETER);
  // A message sent after them is the next one the server has.
  smtptest::ReceivedMail mail;
  ASSERT_TRUE(SendOne(Request(), &mail));
  EXPECT_EQ(s_server->Messages().size(), before + 1);
}

TEST_F(SmtpServerTest, ASubjectCarryingALineBreakStaysOneHeaderLine) {
  SmtpRequest request = Request();
  request.subject = "Hello\r\nBcc: evil@example.jp\r\nX-Injected: yes";
  smtptest::ReceivedMail mail;
  ASSERT_TRUE(SendOne(request, &mail));
  const std::string headers = Headers(mail.data);
  EXPECT_EQ(headers.find("\r\nBcc:"), std::string::npos) << headers;
  EXPECT_EQ(headers.find("\r\nX-Injected:"), std::string::npos) << headers;
  EXPECT_EQ(mail.rcptTos, std::vector<std::string>{"a@example.jp"});
}
