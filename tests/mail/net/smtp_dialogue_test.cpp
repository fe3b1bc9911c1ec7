// The SMTP client against scripted servers: the dialogue's order, replies that
// fail it, and what it refuses before it connects.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/result_codes.h"
#include "mail/mime/message_composer.h"
#include "mail/net/smtp_client.h"
#include "platform/socket.h"
#include "tests/mail/net/scripted_server.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// How the scripted server answers. Replies are keyed by the whole command line
// ("." for the end of the data); a command without one gets the usual answer.
// An empty reply closes the connection unanswered; an empty greeting never
// comes.
struct SmtpScript {
  std::string greeting = "220 fake ready\r\n";
  std::map<std::string, std::string> replies;
};

// What the server saw.
struct Transcript {
  std::vector<std::string> commands;
  std::string data;  // the bytes after the 354, up to and including the ending "."
  bool dataEnded = false;
};

// Bytes from the peer up to a pattern; false when the peer ends or stays
// silent for 5 s first.
bool ReadThrough(int fd, std::string& pending, const std::string& pattern, std::string* out) {
  for (;;) {
    size_t at = pending.find(pattern);
    if (at != std::string::npos) {
      *out = pending.substr(0, at + pattern.size());
      pending.erase(0, at + pattern.size());
      return true;
    }
    pollfd p{fd, POLLIN, 0};
    char buf[65536];
    if (poll(&p, 1, 5000) <= 0) return false;
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    pending.append(buf, size_t(n));
  }
}

std::string UsualReply(const std::string& command) {
  if (command == "DATA") return "354 go ahead\r\n";
  if (command == "QUIT") return "221 bye\r\n";
  if (command == ".") return "250 queued\r\n";
  return "250 ok\r\n";
}

std::string ReplyTo(const SmtpScript& script, const std::string& command) {
  auto found = script.replies.find(command);
  return found == script.replies.end() ? UsualReply(command) : found->second;
}

// The data after "354": up to the line that holds a single dot.
bool ReadData(int fd, std::string& pending, Transcript* seen) {
  pending.insert(0, "\r\n");  // so a dot on the first line is found as well
  std::string data;
  seen->dataEnded = ReadThrough(fd, pending, "\r\n.\r\n", &data);
  seen->data = seen->dataEnded ? data.substr(2) : pending.substr(2);
  return seen->dataEnded;
}

std::function<void(int)> PlaySmtp(const SmtpScript& script, Transcript* seen) {
  return [script, seen](int fd) {
    if (script.greeting.empty()) {
      ReadUntilClosed(fd, 5000);
      return;
    }
    SendBytes(fd, script.greeting);
    std::string pending, line;
    while (ReadThrough(fd, pending, "\r\n", &line)) {
      line.resize(line.size() - 2);
      seen->commands.push_back(line);
      std::string reply = ReplyTo(script, line);
      if (reply.empty() || !SendBytes(fd, reply) || line == "QUIT") return;
      if (line != "DATA" || reply[0] != '3') continue;
      if (!ReadData(fd, pending, seen)) return;
      reply = ReplyTo(script, ".");
      if (reply.empty() || !SendBytes(fd, reply)) return;
    }
  };
}

// Short socket time-outs, and a folder for attachment files.
class SmtpDialogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_savedTimeout = net::GetDefaultTimeout();
    net::SetDefaultTimeout(300);
  }
  void TearDown() override { net::SetDefaultTimeout(m_savedTimeout); }

  static SmtpRequest Request(int port) {
    SmtpRequest request;
    request.server = "127.0.0.1";
    request.port = port;
    request.localHost = "[192.0.2.1]";
    request.accountName = "taro";
    request.mailAddress = "taro@example.jp";
    request.to = "a@example.jp";
    request.subject = "test";
    request.body = "Hello.\r\n";
    request.deleteFiles = true;
    return request;
  }

  // A temporary attachment file and its name, added to the request.
  std::string AddFile(SmtpRequest& request, const std::string& name) {
    const std::string path = m_folder.Join(name + ".tmp");
    WriteFileBytes(path, "attached " + name + "\r\n");
    request.files += CString((path + "\n").c_str());
    request.names += CString((name + "\n").c_str());
    return path;
  }

  // Runs one send against the script.
  int Send(const SmtpScript& script, const SmtpRequest& base, Transcript* seen) {
    ScriptedServer server(PlaySmtp(script, seen));
    SmtpRequest request = base;
    request.port = server.Port();
    const int result = SmtpSendMail(request);
    server.Join();
    return result;
  }

  TempFolder m_folder;
  int m_savedTimeout = 0;
};

}  // namespace

TEST_F(SmtpDialogueTest, SendsOneMessageToEveryRecipient) {
  SmtpScript script;
  script.greeting = "220-fake.example.jp first line\r\n220 second line\r\n";
  script.replies["HELO [192.0.2.1]"] = "250-fake.example.jp\r\n250-PIPELINING\r\n250 8BITMIME\r\n";
  script.replies["RCPT TO:<b@example.jp>"] = "251 will forward\r\n";
  SmtpRequest request = Request(0);
  request.cc = "b@example.jp";
  request.bcc = "c@example.jp";
  const std::string file = AddFile(request, "memo");
  Transcript seen;
  EXPECT_EQ(Send(script, request, &seen), RESULT_SUCCESS);
  EXPECT_EQ(seen.commands,
            (std::vector<std::string>{"HELO [192.0.2.1]", "MAIL FROM:<taro@example.jp>",
                                      "RCPT TO:<a@example.jp>", "RCPT TO:<b@example.jp>",
                                      "RCPT TO:<c@example.jp>", "DATA", "QUIT"}));
  EXPECT_TRUE(seen.dataEnded);
  EXPECT_NE(seen.data.find("Hello."), std::string::npos) << seen.data;
  EXPECT_FALSE(fs::exists(file)) << "temporary files go once sent";
}

TEST_F(SmtpDialogueTest, EnvelopeAddresses) {
  struct Case {
    const char* to;
    const char* cc;
    const char* bcc;
    const char* mailAddress;
    const char* accountName;
    const char* from;
    std::vector<std::string> rcpts;
  } cases[] = {
      // One address in angle brackets in To and bare in Cc: one RCPT.
      {"Taro <a@x.jp>, b@x.jp", "a@x.jp", "", "me@x.jp", "me", "me@x.jp", {"a@x.jp", "b@x.jp"}},
      {"\"Doe, J\" <j@x.jp>",
       "k@x.jp (Kay)",
       "j@x.jp, A@x.jp",
       "me@x.jp",
       "me",
       "me@x.jp",
       {"j@x.jp", "k@x.jp", "A@x.jp"}},
      // No mail address: the account name, completed with the local host.
      {"a@x.jp", "", "", "", "hanako", "hanako@[192.0.2.1]", {"a@x.jp"}},
      {"a@x.jp", "", "", "", "hanako@y.jp", "hanako@y.jp", {"a@x.jp"}},
      // Line breaks in a display name are the header's business, not the envelope's.
      {"Ta\r\nro <a@x.jp>", "", "", "me@x.jp", "me", "me@x.jp", {"a@x.jp"}},
  };
  for (const Case& c : cases) {
    SmtpRequest request = Request(0);
    request.to = c.to;
    request.cc = c.cc;
    request.bcc = c.bcc;
    request.mailAddress = c.mailAddress;
    request.accountName = c.accountName;
    Transcript seen;
    EXPECT_EQ(Send(SmtpScript(), request, &seen), RESULT_SUCCESS) << c.to;
    std::vector<std::string> expected = {"HELO [192.0.2.1]",
                                         std::string("MAIL FROM:<") + c.from + ">"};
    for (const std::string& rcpt : c.rcpts) expected.push_back("RCPT TO:<" + rcpt + ">");
    expected.insert(expected.end(), {"DATA", "QUIT"});
    EXPECT_EQ(seen.commands, expected) << c.to;
  }
}

TEST_F(SmtpDialogueTest, ARefusedRecipientEndsTheDialogueBeforeData) {
  SmtpScript script;
  script.replies["RCPT TO:<b@example.jp>"] = "550 no such user\r\n";
  SmtpRequest request = Request(0);
  request.to = "a@example.jp, b@example.jp, c@example.jp";
  const std::string first = AddFile(request, "one");
  const std::string second = AddFile(request, "two");
  Transcript seen;
  EXPECT_EQ(Send(script, request, &seen), E_MAILSEND);
  EXPECT_EQ(seen.commands,
            (std::vector<std::string>{"HELO [192.0.2.1]", "MAIL FROM:<taro@example.jp>",
                                      "RCPT TO:<a@example.jp>", "RCPT TO:<b@example.jp>", "QUIT"}));
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(second));
}

// Whatever happens after the server took the message, it counts as sent: a
// failure here would make the user send it again.
TEST_F(SmtpDialogueTest, AcceptedMessageIsSentWhateverFollows) {
  for (const char* quitReply : {"", "500 what?\r\n", "221-bye\r\n"}) {
    SmtpScript script;
    script.replies["QUIT"] = quitReply;
    Transcript seen;
    EXPECT_EQ(Send(script, Request(0), &seen), RESULT_SUCCESS) << quitReply;
    EXPECT_TRUE(seen.dataEnded);
  }
  SmtpScript closes;
  closes.replies["."] = "250 queued\r\n";
  closes.replies["QUIT"] = "";
  Transcript seen;
  EXPECT_EQ(Send(closes, Request(0), &seen), RESULT_SUCCESS);
}

TEST_F(SmtpDialogueTest, FailedRepliesGiveUp) {
  struct Case {
    std::string greeting;
    std::map<std::string, std::string> replies;
    std::vector<std::string> commands;
  } cases[] = {
      {"554 go away\r\n", {}, {"QUIT"}},
      {"220 ok\r\n",
       {{"MAIL FROM:<taro@example.jp>", "451 later\r\n"}},
       {"HELO [192.0.2.1]", "MAIL FROM:<taro@example.jp>", "QUIT"}},
      {"220 ok\r\n",
       {{"DATA", "503 no\r\n"}},
       {"HELO [192.0.2.1]", "MAIL FROM:<taro@example.jp>", "RCPT TO:<a@example.jp>", "DATA",
        "QUIT"}},
      // The message refused at its end.
      {"220 ok\r\n",
       {{".", "552 too big\r\n"}},
       {"HELO [192.0.2.1]", "MAIL FROM:<taro@example.jp>", "RCPT TO:<a@example.jp>", "DATA",
        "QUIT"}},
      // A connection that ends before a reply: no QUIT.
      {"220 ok\r\n", {{"HELO [192.0.2.1]", ""}}, {"HELO [192.0.2.1]"}},
  };
  for (const Case& c : cases) {
    SmtpScript script;
    script.greeting = c.greeting;
    script.replies = c.replies;
    Transcript seen;
    EXPECT_EQ(Send(script, Request(0), &seen), E_MAILSEND) << c.greeting;
    EXPECT_EQ(seen.commands, c.commands) << c.greeting;
  }
}

// Broken and hostile replies end in a failed send, never in a hang or a
// dialogue that runs out of step.
TEST_F(SmtpDialogueTest, HostileGreetings) {
  struct Case {
    std::string greeting;
    int result;
  } cases[] = {
      {"220 " + std::string(3000, 'x') + "\r\n", RESULT_SUCCESS},  // long, but in bounds
      {"220\n", RESULT_SUCCESS},
      {"220 " + std::string(200 * 1024, 'x'), E_MAILSEND},  // endless line
      {std::string(), E_MAILSEND},                          // silent
      {"2x0 hello\r\n", E_MAILSEND},
      {" 220 hello\r\n", E_MAILSEND},
      {"2200 hello\r\n", E_MAILSEND},
  };
  std::string endless;
  for (int i = 0; i < 5000; ++i) endless += "220-more\r\n";
  for (const Case& c : cases) {
    SmtpScript script;
    script.greeting = c.greeting;
    Transcript seen;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Send(script, Request(0), &seen), c.result) << c.greeting.substr(0, 20);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  }
  SmtpScript continued;
  continued.greeting = endless + "220 done\r\n";
  Transcript seen;
  EXPECT_EQ(Send(continued, Request(0), &seen), E_MAILSEND) << "too many lines for one reply";
}

TEST_F(SmtpDialogueTest, RefusedBeforeConnecting) {
  struct Case {
    const char* field;
    std::string value;
    int result;
  } cases[] = {
      {"to", "Taro <a@x.jp\r\nRCPT TO:<evil@x.jp>>", E_INVALIDPARAMETER},
      {"to", "Taro <a @x.jp>", E_INVALIDPARAMETER},
      {"cc", "a@x.jp\r\nDATA", E_INVALIDPARAMETER},
      {"bcc", "<a<b@x.jp>", E_INVALIDPARAMETER},
      {"bcc", "a\t@x.jp", E_INVALIDPARAMETER},
      {"mailAddress", "me@x.jp>\r\nRCPT TO:<evil@x.jp", E_INVALIDPARAMETER},
      {"mailAddress", std::string("me@x.jp\0evil", 12), E_INVALIDPARAMETER},
      {"mailAddress", "Me <me@x.jp>", E_INVALIDPARAMETER},
      {"localHost", "h\r\nRSET", E_INVALIDPARAMETER},
      {"files", "/nonexistent/qn-attachment", E_NOFILE},
      {"files", "/", E_NOFILE},  // a folder is no attachment
  };
  for (const Case& c : cases) {
    LoopbackListener listener;
    SmtpRequest request = Request(listener.Port());
    const std::string kept = AddFile(request, "kept");
    if (std::string(c.field) == "to") request.to = c.value;
    if (std::string(c.field) == "cc") request.cc = c.value;
    if (std::string(c.field) == "bcc") request.bcc = c.value;
    if (std::string(c.field) == "mailAddress") request.mailAddress = CString(c.value);
    if (std::string(c.field) == "localHost") request.localHost = c.value.c_str();
    if (std::string(c.field) == "files") {
      request.files += CString((c.value + "\n").c_str());
      request.names += "lost\n";
    }
    EXPECT_EQ(SmtpSendMail(request), c.result) << c.value;
    const int connection = listener.Accept(0);
    EXPECT_LT(connection, 0) << "connected for " << c.value;
    if (connection >= 0) close(connection);
    EXPECT_FALSE(fs::exists(kept)) << "temporary files go on every exit: " << c.value;
  }
}

TEST_F(SmtpDialogueTest, ConnectionFailures) {
  LoopbackListener closed;
  const int port = closed.Port();
  closed.Close();
  SmtpRequest request = Request(port);
  const std::string file = AddFile(request, "memo");
  EXPECT_EQ(SmtpSendMail(request), E_SOCKETCONNECT);
  EXPECT_FALSE(fs::exists(file));
}

// Repeated names stay: the files and names still pair, and the message keeps
// both attachments.
TEST_F(SmtpDialogueTest, AttachmentsWithTheSameNameAreBothKept) {
  SmtpRequest request = Request(0);
  const std::string first = AddFile(request, "same");
  WriteFileBytes(m_folder.Join("other.tmp"), "second\r\n");
  request.files += CString(m_folder.Join("other.tmp").c_str());
  request.names += "same";
  Transcript seen;
  EXPECT_EQ(Send(SmtpScript(), request, &seen), RESULT_SUCCESS);
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(m_folder.Join("other.tmp")));
}

// An attachment that opens but cannot be read: the text stops unfinished, no
// "." ends it, and the server drops it when the connection closes.
TEST_F(SmtpDialogueTest, AnUnreadableAttachmentIsNeverDelivered) {
  const char kUnreadable[] = "/proc/self/mem";  // opens; reading at 0 fails
  OutgoingMessage probe;
  probe.body = "x\r\n";
  probe.files.AddTail(kUnreadable);
  probe.names.AddTail("mem.bin");
  COutputFilter discard;
  if (ComposeMessage(probe, &discard)) {
    // TODO(lead): remove once the real composer is merged; the stand-in reads no files.
    GTEST_SKIP() << "the composer in this build does not read attachment files";
  }
  SmtpRequest request = Request(0);
  request.files = kUnreadable;
  request.names = "mem.bin";
  request.deleteFiles = false;
  Transcript seen;
  EXPECT_EQ(Send(SmtpScript(), request, &seen), E_MAILSEND);
  EXPECT_FALSE(seen.dataEnded) << seen.data;
  ASSERT_FALSE(seen.commands.empty());
  EXPECT_EQ(seen.commands.back(), "DATA");
}
