// A private dovecot (POP3 and IMAP4 on 127.0.0.1, free high ports, plaintext,
// APOP and CRAM-MD5 allowed) that a test starts in a temporary folder and
// stops by the pid it started. Tests call IsInstalled() first and skip when
// dovecot is missing; nothing here touches a dovecot it did not start.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TempFolder;

class DovecotFixture {
 public:
  DovecotFixture();
  ~DovecotFixture();  // stops the server and removes its folder
  DovecotFixture(const DovecotFixture&) = delete;
  DovecotFixture& operator=(const DovecotFixture&) = delete;

  // TRUE when both the dovecot and doveadm programs are there.
  static bool IsInstalled();

  // A user whose password is kept in clear (USER/PASS, APOP, LOGIN and
  // CRAM-MD5 all work) or hashed (only the plaintext logins work). Users can
  // be added before or after Start.
  bool AddUser(const std::string& user, const std::string& password, bool hashed = false);

  // From the next Start, user names are kept byte for byte (dovecot lowers
  // them and allows only a few characters by default).
  void KeepUserNamesAsGiven() { m_keepUserNames = true; }
  // From the next Start, login and mail processes are started ahead and
  // reused, as on a busy site, so that a test of many sessions does not
  // wait on a process start for each.
  void ReuseProcesses() { m_reuseProcesses = true; }
  // The user's namespace: its prefix and hierarchy separator ("" and '/'
  // unless set). A prefix of "INBOX." with '.' lays mailboxes out below the
  // inbox, as some servers do. Set before Start.
  void SetNamespace(const std::string& prefix, char separator);
  const std::string& NamespacePrefix() const { return m_prefix; }
  char Separator() const { return m_separator; }

  // Writes the configuration, starts the server and waits until both ports
  // answer; false (with the reason in error) when it does not come up.
  bool Start(std::string* error = nullptr);
  // Ends the server it started and waits for it; safe to call twice.
  void Stop();
  bool IsRunning() const { return m_pid > 0; }

  // Delivers one message (bytes as they would stand in a file) to a mailbox.
  bool Deliver(const std::string& user, const std::string& message,
               const std::string& mailbox = "INBOX");
  // Creates a mailbox (its name in UTF-8 as the server names it: prefix and
  // separator included).
  bool CreateMailbox(const std::string& user, const std::string& mailbox);
  // Removes every message of the mailbox behind the clients' backs.
  bool ExpungeAll(const std::string& user, const std::string& mailbox = "INBOX");
  // Another client's changes: one message (by UID) expunged or moved to
  // another mailbox, and a mailbox removed with its messages.
  bool ExpungeUid(const std::string& user, const std::string& mailbox, int uid);
  bool MoveUid(const std::string& user, const std::string& from, const std::string& to, int uid);
  bool DeleteMailbox(const std::string& user, const std::string& mailbox);
  // The number of messages in the mailbox, or -1 when it cannot be asked.
  int MessageCount(const std::string& user, const std::string& mailbox = "INBOX");
  // The user's mailboxes as the server lists them (UTF-8, with the prefix,
  // levels joined by the separator), sorted; empty when it cannot be asked.
  std::vector<std::string> MailboxNames(const std::string& user);

  uint16_t Pop3Port() const { return m_pop3Port; }
  uint16_t ImapPort() const { return m_imapPort; }
  const std::string& Dir() const;
  // The server's log, for failure messages.
  std::string Log() const;

 private:
  std::string ConfigPath() const;
  bool WriteConfig();
  // Runs doveadm with the arguments after "-c <config>", feeding it the file
  // at stdinPath (none when empty); its output goes to out when given.
  bool Doveadm(const std::vector<std::string>& args, const std::string& stdinPath,
               std::string* out);
  bool WaitUntilListening(std::string* error);
  bool WaitUntilKnown(const std::string& user);

  std::unique_ptr<TempFolder> m_dir;
  uint16_t m_pop3Port = 0;
  uint16_t m_imapPort = 0;
  pid_t m_pid = -1;
  int m_deliveries = 0;
  bool m_keepUserNames = false;
  bool m_reuseProcesses = false;
  std::string m_prefix;
  char m_separator = '/';
};
