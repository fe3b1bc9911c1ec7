// A scripted IMAP4 server for what dovecot cannot show (reply layouts,
// capabilities, local mode), and a client logged in to it or to dovecot.
// The server answers each command with the reply of the first rule whose
// text begins the command (after its tag); "$T" in a reply stands for the
// tag. Unmatched commands get a tagged OK. Literals in commands are asked
// for with "+ go" and recorded inside the command line.
#pragma once
#include <sys/socket.h>
#include <sys/time.h>

#include <memory>
#include <string>
#include <vector>

#include "base/result_codes.h"
#include "mail/net/imap4_server.h"
#include "tests/mail/net/pop3_test_support.h"
#include "tests/mail/net/scripted_server.h"

struct ImapRule {
  std::string command;
  std::string reply;  // lines ending in CR LF
};

class ScriptedImapServer {
 public:
  explicit ScriptedImapServer(std::vector<ImapRule> rules,
                              std::string capabilities = "IMAP4rev1 UIDPLUS")
      : m_rules(std::move(rules)),
        m_capabilities(std::move(capabilities)),
        m_server([this](int fd) { Serve(fd); }) {}

  int Port() const { return m_server.Port(); }
  // The commands without their tags; waits until the session has ended.
  const std::vector<std::string>& Commands() {
    m_server.Join();
    return m_commands;
  }
  int Count(const std::string& prefix) {
    int n = 0;
    for (const std::string& command : Commands()) n += command.rfind(prefix, 0) == 0;
    return n;
  }

 private:
  static bool ReadLine(int fd, std::string& line) {
    line.clear();
    char c;
    while (recv(fd, &c, 1, 0) == 1) {
      if (c == '\n') return true;
      if (c != '\r') line += c;
    }
    return false;
  }
  // A command with the bytes of its literals.
  static bool ReadCommand(int fd, std::string& command) {
    command.clear();
    std::string line;
    while (ReadLine(fd, line)) {
      command += line;
      size_t open = line.rfind('{');
      if (line.empty() || line.back() != '}' || open == std::string::npos) return true;
      size_t count = std::stoul(line.substr(open + 1));
      SendBytes(fd, "+ go\r\n");
      std::string bytes(count, '\0');
      if (count && recv(fd, bytes.data(), count, MSG_WAITALL) != ssize_t(count)) return false;
      command += bytes;
    }
    return false;
  }
  std::string ReplyTo(const std::string& command) const {
    for (const ImapRule& rule : m_rules) {
      if (command.rfind(rule.command, 0) == 0) return rule.reply;
    }
    if (command == "CAPABILITY") return "* CAPABILITY " + m_capabilities + "\r\n$T OK\r\n";
    if (command == "LOGOUT") return "* BYE\r\n$T OK\r\n";
    return "$T OK done\r\n";
  }
  void Serve(int fd) {
    // A client that stays silent ends the session rather than the test.
    timeval timeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    SendBytes(fd, "* OK ready\r\n");
    std::string command;
    while (ReadCommand(fd, command)) {
      size_t blank = command.find(' ');
      std::string tag = command.substr(0, blank);
      std::string rest = blank == std::string::npos ? "" : command.substr(blank + 1);
      m_commands.push_back(rest);
      std::string reply = ReplyTo(rest);
      for (size_t at = reply.find("$T"); at != std::string::npos; at = reply.find("$T", at)) {
        reply.replace(at, 2, tag);
      }
      if (!SendBytes(fd, reply) || rest == "LOGOUT") return;
    }
  }

  std::vector<ImapRule> m_rules;
  std::string m_capabilities;
  std::vector<std::string> m_commands;
  ScriptedServer m_server;  // last: its thread uses the members above
};

// Connects and logs in (0 expected), sets the folders; selects the mailbox
// when one is named.
inline std::unique_ptr<CImap4Server> OpenImap(Pop3UserFolders& folders,
                                              std::unique_ptr<CImap4Server> client,
                                              const char* user, const char* password,
                                              const char* mailbox = "INBOX") {
  EXPECT_EQ(client->Connect(), RESULT_SUCCESS);
  EXPECT_EQ(client->Login(user, password), RESULT_SUCCESS);
  EXPECT_TRUE(client->SetUserFolders(folders.Root(), folders.Cache()));
  if (mailbox) {
    EXPECT_EQ(client->OpenMailbox(mailbox), RESULT_SUCCESS);
  }
  return client;
}
