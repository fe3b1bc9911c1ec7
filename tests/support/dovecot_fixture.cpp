/*
 * Runs a private dovecot for tests in a temporary folder. The constructor lays out run, state,
 * home and an empty passwd file. Start writes the config from the template with two free loopback
 * ports, the folder, the namespace and the pool options, spawns dovecot in the foreground and
 * waits until both ports accept connections, retrying up to three times. SetNamespace therefore
 * has to come before Start. The mailbox helpers run doveadm against the running instance's config
 * and return false or -1 while the server is not running. Stop, also run by the destructor, ends
 * the server by its pid.
 */
#include "tests/support/dovecot_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/temp_folder.h"

namespace {

const char kDovecot[] = "/usr/sbin/dovecot";
const char kDoveadm[] = "/usr/bin/doveadm";

// dovecot wants every setting and every closing brace on its own line.
const char kConfig[] =
    "protocols = imap pop3\n"
    "listen = 127.0.0.1\n"
    "base_dir = @DIR@/run\n"
    "state_dir = @DIR@/state\n"
    "instance_name = qn-test-@IMAP_PORT@\n"
    "log_path = @DIR@/dovecot.log\n"
    "ssl = no\n"
    "disable_plaintext_auth = no\n"
    "auth_mechanisms = plain login cram-md5 apop\n"
    "auth_failure_delay = 0\n"
    "login_trusted_networks = 127.0.0.0/8\n"
    "default_internal_user = nobody\n"
    "default_internal_group = nogroup\n"
    "default_login_user = nobody\n"
    "passdb {\n"
    "  driver = passwd-file\n"
    "  args = username_format=%u @DIR@/passwd\n"
    "}\n"
    "userdb {\n"
    "  driver = static\n"
    "  args = uid=nobody gid=nogroup home=@DIR@/home/%u\n"
    "}\n"
    "mail_location = maildir:~/Maildir:LAYOUT=fs\n"
    "namespace inbox {\n"
    "  inbox = yes\n"
    "  prefix = @PREFIX@\n"
    "  separator = @SEPARATOR@\n"
    "}\n"
    "service anvil {\n"
    "  chroot =\n"
    // No penalty: a failed login must not slow the tests that follow.
    "  unix_listener anvil-auth-penalty {\n"
    "    mode = 0\n"
    "  }\n"
    "}\n"
    "service imap-login {\n"
    "  chroot =\n"
    "@LOGIN_POOL@"
    "  inet_listener imap {\n"
    "    port = @IMAP_PORT@\n"
    "  }\n"
    "  inet_listener imaps {\n"
    "    port = 0\n"
    "  }\n"
    "}\n"
    "service pop3-login {\n"
    "  chroot =\n"
    "@LOGIN_POOL@"
    "  inet_listener pop3 {\n"
    "    port = @POP3_PORT@\n"
    "  }\n"
    "  inet_listener pop3s {\n"
    "    port = 0\n"
    "  }\n"
    "}\n";

// Processes started ahead and reused, for ReuseProcesses.
const char kLoginPool[] =
    "  service_count = 0\n"
    "  process_min_avail = 2\n";
// Appended to the config when processes are reused: two mail processes per protocol are started
// ahead, serve one client each and are not replaced after use.
const char kMailPool[] =
    "service imap {\n"
    "  service_count = 0\n"
    "  client_limit = 1\n"
    "  process_min_avail = 2\n"
    "}\n"
    "service pop3 {\n"
    "  service_count = 0\n"
    "  client_limit = 1\n"
    "  process_min_avail = 2\n"
    "}\n";

// The search resumes after the inserted text, so a replacement that contains the pattern is not
// replaced again.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// lchown changes links themselves, not what they point to. Its failures are ignored.
void ChownTree(const std::string& path, uid_t uid, gid_t gid) {
  std::error_code ec;
  lchown(path.c_str(), uid, gid);
  for (auto& entry : std::filesystem::recursive_directory_iterator(path, ec)) {
    lchown(entry.path().c_str(), uid, gid);
  }
}

bool AppendLine(const std::string& path, const std::string& line) {
  std::ofstream out(path, std::ios::app | std::ios::binary);
  out << line << '\n';
  return bool(out);
}

// Strips only trailing newlines, CRs and spaces, such as the newline that ends doveadm's output.
std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

DovecotFixture::DovecotFixture() : m_dir(new TempFolder) {
  for (const char* sub : {"run", "state", "home"}) mkdir(m_dir->Join(sub).c_str(), 0700);
  WriteFileBytes(m_dir->Join("passwd"), "");
}

DovecotFixture::~DovecotFixture() {
  Stop();
}

bool DovecotFixture::IsInstalled() {
  return access(kDovecot, X_OK) == 0 && access(kDoveadm, X_OK) == 0;
}

const std::string& DovecotFixture::Dir() const {
  return m_dir->path();
}

std::string DovecotFixture::ConfigPath() const {
  return m_dir->Join("dovecot.conf");
}

std::string DovecotFixture::Log() const {
  return ReadFileBytes(m_dir->Join("dovecot.log")) + ReadFileBytes(m_dir->Join("dovecot.out"));
}

// The stored password is "{PLAIN}" plus the password, or the hash printed by doveadm pw. When the
// server is not running there is nothing to wait for.
bool DovecotFixture::AddUser(const std::string& user, const std::string& password, bool hashed) {
  std::string stored = "{PLAIN}" + password;
  if (hashed) {
    std::string out;
    if (!Doveadm({"pw", "-s", "SHA512-CRYPT", "-p", password}, "", &out)) return false;
    stored = Trim(out);
  }
  if (!AppendLine(m_dir->Join("passwd"), user + ":" + stored)) return false;
  return m_pid <= 0 || WaitUntilKnown(user);
}

// passwd-file is read again when it changes, but not at once: a user added
// just after an earlier lookup can stay unknown for a second, and a test
// that uses the user at once would fail by the clock.
bool DovecotFixture::WaitUntilKnown(const std::string& user) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // doveadm user succeeds once the user is known. It is polled every 100 ms for up to 5 s.
  while (!Doveadm({"user", user}, "", nullptr)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

void DovecotFixture::SetNamespace(const std::string& prefix, char separator) {
  m_prefix = prefix;
  m_separator = separator;
}

bool DovecotFixture::WriteConfig() {
  // The ports are picked afresh on each write, so a retry in Start gets new ones. Picking the same
  // port twice counts as a failure.
  m_pop3Port = FreeLoopbackPort();
  m_imapPort = FreeLoopbackPort();
  if (!m_pop3Port || !m_imapPort || m_pop3Port == m_imapPort) return false;
  std::string text = kConfig;
  if (m_keepUserNames) text += "auth_username_format = %u\nauth_username_chars =\n";
  if (m_reuseProcesses) text += kMailPool;
  ReplaceAll(text, "@LOGIN_POOL@", m_reuseProcesses ? kLoginPool : "");
  ReplaceAll(text, "@DIR@", Dir());
  ReplaceAll(text, "@POP3_PORT@", std::to_string(m_pop3Port));
  ReplaceAll(text, "@IMAP_PORT@", std::to_string(m_imapPort));
  ReplaceAll(text, "@PREFIX@", m_prefix);
  ReplaceAll(text, "@SEPARATOR@", std::string(1, m_separator));
  WriteFileBytes(ConfigPath(), text);
  return true;
}

bool DovecotFixture::Start(std::string* error) {
  // An instance that is already running is kept as it is.
  if (m_pid > 0) return true;
  // A port taken between the pick and the start makes dovecot exit: pick again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!WriteConfig()) continue;
    // Run before each spawn, so the config just written also belongs to the server's user.
    ChownTree(Dir(), 65534, 65534);  // nobody:nogroup, the server's own users
    // -F keeps dovecot in the foreground, so the spawned pid is the server itself and StopProcess
    // can end it.
    m_pid = SpawnProcess({kDovecot, "-F", "-c", ConfigPath()}, "", m_dir->Join("dovecot.out"));
    // A spawn that fails is not retried with new ports.
    if (m_pid <= 0) break;
    if (WaitUntilListening(error)) return true;
    // When dovecot exited by itself, m_pid is already -1 and Stop does nothing.
    Stop();
  }
  // A more specific message from WaitUntilListening is kept.
  if (error && error->empty()) *error = "dovecot did not start: " + Log();
  return false;
}

bool DovecotFixture::WaitUntilListening(std::string* error) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < deadline) {
    // Checked before connecting, so a server that exits is reported with its log at once instead
    // of after 15 s.
    if (HasExited(m_pid)) {
      m_pid = -1;  // it ended by itself
      if (error) *error = "dovecot exited: " + Log();
      return false;
    }
    // Both ports must accept connections. The check is repeated every 50 ms for up to 15 s.
    if (CanConnectLoopback(m_pop3Port) && CanConnectLoopback(m_imapPort)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (error) *error = "dovecot did not listen in time: " + Log();
  return false;
}

void DovecotFixture::Stop() {
  if (m_pid <= 0) return;
  StopProcess(m_pid);
  m_pid = -1;
}

bool DovecotFixture::Doveadm(const std::vector<std::string>& args, const std::string& stdinPath,
                             std::string* out) {
  std::vector<std::string> argv = {kDoveadm};
  // The -c option is given only while the server runs. Before that, as for pw in AddUser, doveadm
  // reads its default configuration.
  if (m_pid > 0) argv.insert(argv.end(), {"-c", ConfigPath()});
  argv.insert(argv.end(), args.begin(), args.end());
  // Every call writes to the same file, which is truncated at each spawn. The output is read only
  // after the child has ended.
  std::string outputPath = m_dir->Join("doveadm.out");
  pid_t pid = SpawnProcess(argv, stdinPath, outputPath);
  if (pid <= 0) return false;
  bool ok = WaitForExit(pid) == 0;
  if (out) *out = ReadFileBytes(outputPath);
  return ok;
}

bool DovecotFixture::Deliver(const std::string& user, const std::string& message,
                             const std::string& mailbox) {
  if (m_pid <= 0) return false;
  // Each delivery gets its own numbered file, which is fed to doveadm save as stdin and removed
  // afterwards.
  std::string path = m_dir->Join("message-" + std::to_string(++m_deliveries) + ".eml");
  WriteFileBytes(path, message);
  bool ok = Doveadm({"save", "-u", user, "-m", mailbox}, path, nullptr);
  unlink(path.c_str());
  return ok;
}

bool DovecotFixture::CreateMailbox(const std::string& user, const std::string& mailbox) {
  return m_pid > 0 && Doveadm({"mailbox", "create", "-u", user, mailbox}, "", nullptr);
}

bool DovecotFixture::ExpungeAll(const std::string& user, const std::string& mailbox) {
  return m_pid > 0 && Doveadm({"expunge", "-u", user, "mailbox", mailbox, "all"}, "", nullptr);
}

bool DovecotFixture::ExpungeUid(const std::string& user, const std::string& mailbox, int uid) {
  return m_pid > 0 &&
         Doveadm({"expunge", "-u", user, "mailbox", mailbox, "uid", std::to_string(uid)}, "",
                 nullptr);
}

bool DovecotFixture::MoveUid(const std::string& user, const std::string& from,
                             const std::string& to, int uid) {
  // The destination mailbox comes before the search, which names the source mailbox and the uid.
  return m_pid > 0 && Doveadm({"move", "-u", user, to, "mailbox", from, "uid", std::to_string(uid)},
                              "", nullptr);
}

bool DovecotFixture::DeleteMailbox(const std::string& user, const std::string& mailbox) {
  return m_pid > 0 && Doveadm({"mailbox", "delete", "-u", user, "-s", mailbox}, "", nullptr);
}

int DovecotFixture::MessageCount(const std::string& user, const std::string& mailbox) {
  std::string out;
  if (m_pid <= 0 || !Doveadm({"mailbox", "status", "-u", user, "messages", mailbox}, "", &out)) {
    return -1;
  }
  // "messages=N"
  size_t at = out.find("messages=");
  if (at == std::string::npos) return -1;
  // 9 is the length of "messages=", so "messages=3" gives 3.
  return std::atoi(out.c_str() + at + 9);
}

std::vector<std::string> DovecotFixture::MailboxNames(const std::string& user) {
  std::string out;
  std::vector<std::string> names;
  if (m_pid <= 0 || !Doveadm({"mailbox", "list", "-u", user}, "", &out)) return names;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    line = Trim(line);
    if (!line.empty()) names.push_back(line);
  }
  // Sorted, so comparisons do not depend on doveadm's listing order.
  std::sort(names.begin(), names.end());
  return names;
}
