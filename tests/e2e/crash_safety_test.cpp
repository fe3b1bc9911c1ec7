// Crash safety: the real qnhttpd is killed with SIGKILL at random moments
// while it mirrors a dovecot POP3 inbox, imports a spool file, moves messages
// between mailboxes, renames a mailbox and writes session records, and is
// started again. Afterwards every message is in exactly one mailbox, the
// server holds nothing the inbox lacks, and every file the system wrote
// still loads.
//
// A second test aims its kills at moves: sixteen messages go back and
// forth between the inbox, another mailbox and the trash in batches of up
// to all of them, and most kills land while a move or removal is under way.
// After every kill each mailbox is listed as the pages list it (the saved
// list first), and every message must be listed exactly once and open.
//
// QN_CRASH_KILLS sets the number of kills (100 by default in each test),
// QN_CRASH_SEED the seed of the random choices (printed, so a run
// can be repeated: the choices repeat, the timing of the server's work does
// not), QN_CRASH_DELAY_MS the longest wait before a kill, and QN_CRASH_DEBUG
// prints each round's log.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "mail/mime/mime_entity.h"
#include "mail/store/message_cache.h"
#include "mail/store/message_list.h"
#include "platform/profile.h"
#include "tests/e2e/http_harness.h"
#include "tests/e2e/receive_account.h"
#include "tests/support/dovecot_fixture.h"
#include "tests/support/temp_folder.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kDefaultKills = 100;
// The longest wait before a kill; most of a round's work falls inside it.
constexpr int kDefaultMaxDelayMs = 1200;
const char kPassword[] = "s3cret";
// The mailbox that is renamed back and forth holds messages too.
const char* const kRenamed[] = {"boxb", "boxc"};
// The moves test: its messages, its mailboxes and the largest batch moved. Every kill is followed
// by a look at every message, so the messages are few, each kill is aimed inside a move, and
// dovecot keeps its processes for the thousands of sessions.
constexpr int kFiledMessages = 16;
const char* const kFilingBoxes[] = {"inbox", "boxa", "trash"};
constexpr uint32_t kMaxBatch = 16;

int KillCount() {
  const char* text = getenv("QN_CRASH_KILLS");
  const int n = text ? atoi(text) : 0;
  return n > 0 ? n : kDefaultKills;
}

int MaxDelayMs() {
  const char* text = getenv("QN_CRASH_DELAY_MS");
  const int n = text ? atoi(text) : 0;
  return n > 0 ? n : kDefaultMaxDelayMs;
}

uint32_t Seed() {
  const char* text = getenv("QN_CRASH_SEED");
  return text ? uint32_t(strtoul(text, nullptr, 10)) : std::random_device()();
}

// A small message whose body names its number; its Message-Id keys it.
std::string MessageText(int n) {
  const std::string id = std::to_string(n);
  return "From: sender@example.com\r\nTo: alice@example.com\r\nSubject: note " + id +
         "\r\nMessage-ID: <crash" + id +
         "@example.com>\r\n"
         "Date: Mon, 1 Jun 2026 10:00:00 +0900\r\n\r\nmarker=" +
         id + ";\r\n";
}

struct Row {
  std::string seqNo, uid;
};

// alice's and bob's pages through one qnhttpd, whichever is running.
class Client {
 public:
  explicit Client(FormSession session) : m_session(std::move(session)) {}
  // A command with the session fields; errors show as "ERR<code text>".
  HttpReply Pull(const std::string& user, const std::string& command,
                 const std::string& form) const {
    return m_session.Post("qnpull?" + command,
                          "UserName=" + user + "&Digest=---&Error=note.kpx&" + form);
  }
  const FormSession& Session() const { return m_session; }

 private:
  FormSession m_session;
};

bool IsPage(const HttpReply& reply) {
  return reply.status == 200 && reply.body.compare(0, 3, "ERR") != 0;
}

std::vector<Row> Rows(const std::string& page) {
  static const std::regex kRow("name=\"SeqNo\" value=\"(\\d+)\" data-uid=\"([^\"]+)\"");
  std::vector<Row> rows;
  for (std::sregex_iterator it(page.begin(), page.end(), kRow), end; it != end; ++it) {
    rows.push_back({(*it)[1], (*it)[2]});
  }
  return rows;
}

std::vector<std::string> Lines(const std::string& page) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = page.find("\r\n", at)) != std::string::npos; at = end + 2) {
    if (end > at) lines.push_back(page.substr(at, end - at));
  }
  return lines;
}

class CrashSafetyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!DovecotFixture::IsInstalled()) GTEST_SKIP() << "dovecot is not installed";
    ASSERT_TRUE(m_dovecot.AddUser("alice", kPassword));
    ASSERT_TRUE(m_dovecot.AddUser("bob", kPassword));
    m_dovecot.ReuseProcesses();
    std::string error;
    ASSERT_TRUE(m_dovecot.Start(&error)) << error;
    m_install.Write("_default/_system/htmlform/note.kpx", "ERR<!--%AnyMessage%-->");
    m_install.Write("_default/_system/htmlform/done.kpx", "OK<!--%AnyMessage%-->");
    m_install.Write("_default/_system/htmlform/boxes.kpx",
                    "<!--%REPEAT_MAILBOX%-->\r\n<!--%Mailbox_Name%-->\r\n"
                    "<!--%REPEATDONE_MAILBOX%-->\r\n");
    m_install.Write("qnshare.ini", "[Settings]\r\nAllowAddNewUser=TRUE\r\n");
    ASSERT_TRUE(PointNewUsersAt(m_install.Path(), kPop3, m_dovecot));
  }

  // Starts qnhttpd; false when it does not come up.
  bool Start() {
    if (!m_server.Start(m_install.Path(), RealModuleDir())) return false;
    m_alice.SetPort(m_server.Port());
    return true;
  }

  Client Alice() const { return Client(m_alice); }
  std::string UserFolder(const std::string& user) const {
    return m_install.Path() + "/users/" + user;
  }
  std::string InboxFolder() const { return UserFolder("alice") + "/127.0.0.1/inbox"; }

  void Deliver(int n) {
    ASSERT_TRUE(m_dovecot.Deliver("alice", MessageText(n)));
    m_delivered.insert(n);
  }
  // What a delivery program does: appends to the inbox's spool file.
  void Spool(int n) {
    fs::create_directories(InboxFolder());
    std::ofstream out(InboxFolder() + "/.__mail__.", std::ios::binary | std::ios::app);
    out << MessageText(n) << ".\r\n";
    m_delivered.insert(n);
  }
  void SetLeaveOnServer(bool keep) {
    const std::string ini = UserFolder("alice") + "/userinfo.ini";
    const ProfileKeyValue values[] = {{"LeaveOnServer", keep ? "TRUE" : "FALSE"}};
    ASSERT_TRUE(WriteProfileStrings(ini.c_str(), "Settings", values, 1));
  }

  std::vector<std::string> Mailboxes(const Client& client) const {
    const HttpReply page = client.Pull("alice", "MailboxList", "Next=boxes.kpx");
    return IsPage(page) ? Lines(page.body) : std::vector<std::string>();
  }
  // A fresh list, or the saved one as the pages ask for it after a move.
  static HttpReply List(const Client& client, const std::string& mailbox, bool refresh = true) {
    return client.Pull(
        "alice", "MailList",
        std::string("Refresh=") + (refresh ? "1" : "0") + "&SortType=0&Mailbox=" + mailbox);
  }

  // Lists each mailbox and opens every message listed: which mailboxes each
  // message number (its body's marker) was found in, and the rows each
  // mailbox listed as "seqNo:uid" items. A listed message that does not open
  // is a failure.
  //
  // A row opened before, in the same mailbox under the same UID, and named
  // by no filing request since, is not opened again: nothing has touched
  // its files. Every other row is opened, and remembered.
  using Found = std::map<int, std::vector<std::string>>;
  using Listed = std::map<std::string, std::string>;
  Found Survey(const Client& client, const std::vector<std::string>& names, bool refresh,
               Listed& listed) {
    Found found;
    for (const std::string& name : names) {
      const HttpReply list = List(client, name, refresh);
      if (!IsPage(list)) {
        ADD_FAILURE() << name << list.body;
        continue;
      }
      for (const Row& row : Rows(list.body)) {
        listed[name] += row.seqNo + ":" + row.uid + " ";
        const int marker = Open(client, name, row);
        if (marker < 0) {
          ADD_FAILURE() << name << " lists " << row.uid << " but it does not open";
          continue;
        }
        found[marker].push_back(name);
      }
    }
    return found;
  }
  // The number a listed message's body names, from what was opened before
  // when nothing has touched it since; -1 when it does not open.
  int Open(const Client& client, const std::string& mailbox, const Row& row) {
    const std::string key = mailbox + ":" + row.uid;
    {
      std::lock_guard<std::mutex> hold(m_openedLock);
      auto it = m_opened.find(key);
      if (it != m_opened.end()) return it->second;
    }
    const HttpReply open = client.Pull(
        "alice", "OpenMail", "Mailbox=" + mailbox + "&SeqNo=" + row.seqNo + "&UID=" + row.uid);
    std::smatch m;
    if (!IsPage(open) || !std::regex_search(open.body, m, std::regex("marker=(\\d+);"))) {
      return -1;
    }
    std::lock_guard<std::mutex> hold(m_openedLock);
    return m_opened[key] = std::stoi(m[1]);
  }
  // A filing request names these rows of a mailbox: they are opened again
  // at the next look, whatever the request did before a kill.
  void Touch(const std::string& mailbox, const std::vector<Row>& rows) {
    std::lock_guard<std::mutex> hold(m_openedLock);
    for (const Row& row : rows) m_opened.erase(mailbox + ":" + row.uid);
  }
  // The rows each mailbox lists, as "seqNo:uid" items.
  static Listed ListedRows(const Client& client, const std::vector<std::string>& names,
                           bool refresh) {
    Listed listed;
    for (const std::string& name : names) {
      for (const Row& row : Rows(List(client, name, refresh).body)) {
        listed[name] += row.seqNo + ":" + row.uid + " ";
      }
    }
    return listed;
  }
  // What the user sees after a kill. The pages list a mailbox as saved
  // unless asked to refresh it: every message must be listed by exactly one
  // saved list and open from it, and a fresh listing of each mailbox must
  // show the very same rows (and saves them for the next round).
  void ExpectListedOnceAndReadable(const Client& client, const std::vector<std::string>& names) {
    Listed saved;
    ExpectEachOnce(Survey(client, names, false, saved));
    EXPECT_EQ(ListedRows(client, names, true), saved);
  }
  // Every message delivered was found once, and nothing else.
  void ExpectEachOnce(const Found& found) const {
    for (int n : m_delivered) {
      auto it = found.find(n);
      std::string places;
      if (it != found.end()) {
        for (const std::string& w : it->second) places += " " + w;
      }
      EXPECT_EQ(it == found.end() ? 0u : it->second.size(), 1u)
          << "message " << n << " is in:" << places;
    }
    EXPECT_EQ(found.size(), m_delivered.size());
  }

  // alice files mail until the kill: the list of a mailbox (fresh or saved),
  // then a move or removal of up to kMaxBatch of its messages in any order.
  // m_filing is set while such a request is on its way.
  void FilingLoop(Client client, uint32_t seed) {
    std::mt19937 random(seed);
    for (;;) {
      const std::string from = kFilingBoxes[random() % 3];
      const bool remove = from != "trash" && random() % 5 == 0;
      const std::string to = remove            ? kFilingBoxes[2]
                             : from == "inbox" ? kFilingBoxes[1]
                             : from == "boxa"  ? kFilingBoxes[0]
                                               : kFilingBoxes[random() % 2];
      // Both lists saved, as the pages have them, so that a move that
      // forgets one leaves it stale.
      if (List(client, to, false).status == 0) return;
      const HttpReply list = List(client, from, random() % 2 == 0);
      if (list.status == 0) return;
      std::vector<Row> rows = Rows(list.body);
      if (rows.empty()) continue;
      std::shuffle(rows.begin(), rows.end(), random);
      rows.resize(std::min<size_t>(rows.size(), 1 + random() % kMaxBatch));
      std::string seqNos, uids;
      for (const Row& row : rows) {
        seqNos += (seqNos.empty() ? "" : ",") + row.seqNo;
        uids += (uids.empty() ? "" : ",") + row.uid;
      }
      Touch(from, rows);
      const std::string selection = "&SeqNo=" + seqNos + "&UID=" + uids;
      const std::string command = remove ? "RemoveMail" : "MoveMail";
      const std::string form =
          remove ? "Next=done.kpx&Mailbox=" + from + selection
                 : "Next=done.kpx&SrcMailbox=" + from + "&DstMailbox=" + to + selection;
      if (!File(client, command, form, int(rows.size()))) return;
      ++m_moves;
    }
  }

  // Sends one move or removal of count messages, timing it; false when no
  // answer came.
  bool File(const Client& client, const std::string& command, const std::string& form, int count) {
    const auto start = std::chrono::steady_clock::now();
    m_filingCount = count;
    m_filing = true;
    ++m_filingSent;
    const HttpReply reply = client.Pull("alice", command, form);
    m_filing = false;
    if (reply.status == 0) return false;
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    m_perMessageUs = (m_perMessageUs * 3 + us / count) / 4;
    return true;
  }

  // alice's work until the kill, one request at a time as her browser
  // sends them: the inbox listing first, then moves of a few messages at
  // once, renames and more listings.
  void AliceLoop(Client client, uint32_t seed) {
    std::mt19937 random(seed);
    if (List(client, "inbox").status == 0) return;
    // The mailboxes are asked for only after a rename whose end is unknown.
    std::vector<std::string>& boxes = m_boxes;
    if (boxes.empty()) {
      for (const std::string& name : Mailboxes(client)) {
        if (name != "trash") boxes.push_back(name);
      }
    }
    if (boxes.size() < 2) {
      boxes.clear();
      return;
    }
    for (;;) {
      const uint32_t pick = random() % 6;
      if (pick == 0) {
        if (List(client, "inbox").status == 0) return;
        ++m_listings;
        continue;
      }
      if (pick == 1) {
        auto renamed = std::find_if(boxes.begin(), boxes.end(), [](const std::string& name) {
          return name == kRenamed[0] || name == kRenamed[1];
        });
        if (renamed == boxes.end()) continue;
        const std::string to = *renamed == kRenamed[0] ? kRenamed[1] : kRenamed[0];
        const HttpReply reply = client.Pull(
            "alice", "RenameMailbox", "Next=done.kpx&OldMailbox=" + *renamed + "&NewMailbox=" + to);
        if (!IsPage(reply)) {
          boxes.clear();
          return;
        }
        *renamed = to;
        ++m_renames;
        continue;
      }
      const size_t source = random() % boxes.size();
      const std::string from = boxes[source];
      const std::string to = boxes[(source + 1 + random() % (boxes.size() - 1)) % boxes.size()];
      const HttpReply list = List(client, from);
      if (list.status == 0) return;
      std::vector<Row> rows = Rows(list.body);
      std::shuffle(rows.begin(), rows.end(), random);
      rows.resize(std::min<size_t>(rows.size(), 1 + random() % 3));
      if (rows.empty()) continue;
      std::string seqNos, uids;
      for (const Row& row : rows) {
        seqNos += (seqNos.empty() ? "" : ",") + row.seqNo;
        uids += (uids.empty() ? "" : ",") + row.uid;
      }
      const std::string form = "Next=done.kpx&SrcMailbox=" + from + "&DstMailbox=" + to +
                               "&SeqNo=" + seqNos + "&UID=" + uids;
      if (client.Pull("alice", "MoveMail", form).status == 0) return;
      ++m_moves;
    }
  }

  // bob logs in, reads, logs out, over and over: access.ini is written and
  // removed all the time.
  void SessionLoop(uint16_t port) {
    for (;;) {
      FormSession bob(port);
      if (!LogInBob(bob)) return;
      if (Client(bob).Pull("bob", "MailList", "Mailbox=inbox").status == 0) return;
      if (bob.Post("qnentry?Logout", "UserName=bob&Digest=---&Next=done.kpx").status == 0) return;
      ++m_sessions;
    }
  }
  // A session a kill left behind is ended with the password first.
  static bool LogInBob(FormSession& bob) {
    if (bob.LogIn("bob", kPassword)) return true;
    const HttpReply reply =
        bob.Post("qnentry?ForceLogout", "UserName=bob&Password=" + std::string(kPassword) +
                                            "&Next=done.kpx&Error=note.kpx");
    return reply.status != 0 && bob.LogIn("bob", kPassword);
  }

  // Every file the system keeps under the user's folder loads with the
  // system's own readers, and no temporary file is left that a reader could
  // take for a real one.
  void CheckFiles(const std::string& user) const {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(UserFolder(user), ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (ec || !it->is_regular_file()) continue;
      const fs::path path = it->path();
      const std::string name = path.filename().string();
      const std::string folder = path.parent_path().string();
      SCOPED_TRACE(path.string());
      if (path.extension() == ".mbc") {
        CMimeEntity message;
        EXPECT_TRUE(LoadMessageCache(message, folder.c_str(), path.stem().string().c_str()));
      } else if (name == "$_mail_$.dat" || name == "$_list_$.dat") {
        CMessageList list;
        EXPECT_TRUE(list.Load(path.string().c_str()));
      } else if (path.extension() == ".ini") {
        // Whole lines only: comments, sections and keys, each ended.
        const std::string text = ReadFileBytes(path.string());
        static const std::regex kIni(
            "((;[^\r\n]*|\\[[^\r\n\\]]+\\]|[^;\\[\r\n=][^\r\n=]*=[^\r\n]*)?\r?\n)*");
        EXPECT_TRUE(std::regex_match(text, kIni)) << text;
        if (name == "access.ini") EXPECT_NE(text.find("AgentKey="), std::string::npos) << text;
      } else if (name.find(".~") != std::string::npos) {
        // A temporary file of a write that was cut off: no reader's pattern
        // (*.mbc, *.dat, *.ini, the spool names) matches it.
        const std::string real = name.substr(0, name.find(".~"));
        EXPECT_FALSE(fs::path(name).extension() == ".mbc" ||
                     name.rfind(".__mail__.", 0) == 0 && real != ".__mail__.");
      }
    }
  }

  DovecotFixture m_dovecot;
  InstallCopy m_install;
  QnHttpd m_server;
  FormSession m_alice;
  std::set<int> m_delivered;
  std::vector<std::string> m_boxes;  // alice's, but the trash, when known
  // Requests answered before a kill, for the report of what was exercised.
  std::atomic<int> m_listings{0}, m_renames{0}, m_moves{0}, m_sessions{0};
  // The moves test: a filing request on its way, how many were sent, how
  // many messages the last one named, and how long one message takes lately.
  std::atomic<bool> m_filing{false};
  std::atomic<int> m_filingSent{0}, m_filingCount{1};
  std::atomic<int64_t> m_perMessageUs{0};
  // Rows opened since nothing touched them, "mailbox:uid" -> the number
  // their body names.
  std::mutex m_openedLock;
  std::map<std::string, int> m_opened;
};

TEST_F(CrashSafetyTest, KilledAtRandomNothingIsLostDuplicatedOrUnreadable) {
  const uint32_t seed = Seed();
  const int kills = KillCount();
  std::cout << "crash safety: seed " << seed << ", " << kills << " kills (QN_CRASH_SEED, "
            << "QN_CRASH_KILLS)" << std::endl;
  std::mt19937 random(seed);
  int next = 1;
  Deliver(next++);
  Deliver(next++);
  ASSERT_TRUE(Start()) << m_server.Log();
  ASSERT_TRUE(m_alice.LogIn("alice", kPassword));
  ASSERT_TRUE(IsPage(List(Alice(), "inbox")));
  for (const char* name : {"boxa", kRenamed[0]}) {
    ASSERT_TRUE(IsPage(
        Alice().Pull("alice", "CreateMailbox", std::string("Next=done.kpx&Mailbox=") + name)));
  }
  m_server.Kill();

  for (int round = 0; round < kills; ++round) {
    SCOPED_TRACE("round " + std::to_string(round) + " seed " + std::to_string(seed));
    // A delivery to dovecot costs more than an append to the spool.
    if (round % 2 == 0) Deliver(next++);
    Spool(next++);
    SetLeaveOnServer(random() % 2 == 0);
    ASSERT_TRUE(Start()) << m_server.Log();
    const int delayMs = int(random() % MaxDelayMs());
    const uint32_t aliceSeed = random();
    std::vector<std::thread> work;
    work.emplace_back([this, aliceSeed] { AliceLoop(Alice(), aliceSeed); });
    work.emplace_back([this] { SessionLoop(m_server.Port()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    if (getenv("QN_CRASH_DEBUG")) std::cout << m_server.Log() << std::endl;
    m_server.Kill();
    for (std::thread& t : work) t.join();
  }

  std::cout << "answered before the kills: " << m_moves << " moves, " << m_renames << " renames, "
            << m_listings << " inbox listings, " << m_sessions << " whole sessions of bob"
            << std::endl;

  // With the messages no longer kept on the server, one listing of the
  // inbox takes in all that is there and deletes it on the server.
  SetLeaveOnServer(false);
  ASSERT_TRUE(Start()) << m_server.Log();
  const Client alice = Alice();
  ASSERT_TRUE(IsPage(List(alice, "inbox"))) << "alice's session did not survive";
  std::vector<std::string> names = Mailboxes(alice);
  ASSERT_FALSE(names.empty());
  // The first look at each mailbox may finish what a kill interrupted.
  for (const std::string& name : names) EXPECT_TRUE(IsPage(List(alice, name))) << name;
  names = Mailboxes(alice);
  std::map<int, std::vector<std::string>> found;  // number -> mailboxes
  for (const std::string& name : names) {
    const HttpReply list = List(alice, name);
    ASSERT_TRUE(IsPage(list)) << name << list.body;
    for (const Row& row : Rows(list.body)) {
      const HttpReply open = alice.Pull(
          "alice", "OpenMail", "Mailbox=" + name + "&SeqNo=" + row.seqNo + "&UID=" + row.uid);
      std::smatch m;
      if (!IsPage(open) || !std::regex_search(open.body, m, std::regex("marker=(\\d+);"))) {
        ADD_FAILURE() << name << " lists " << row.uid << " but it does not open";
        continue;
      }
      found[std::stoi(m[1])].push_back(name);
    }
  }
  for (int n : m_delivered) {
    const std::vector<std::string>& where = found[n];
    std::string places;
    for (const std::string& w : where) places += " " + w;
    EXPECT_EQ(where.size(), 1u) << "message " << n << " is in:" << places;
  }
  EXPECT_EQ(found.size(), m_delivered.size());
  EXPECT_EQ(m_dovecot.MessageCount("alice"), 0);
  FormSession bob(m_server.Port());
  EXPECT_TRUE(LogInBob(bob));
  m_server.Stop();
  CheckFiles("alice");
  CheckFiles("bob");
}

TEST_F(CrashSafetyTest, KilledInsideMovesEveryMessageStaysListedOnceAndReadable) {
  const uint32_t seed = Seed();
  const int kills = KillCount();
  std::cout << "crash safety of moves: seed " << seed << ", " << kills
            << " kills (QN_CRASH_SEED, QN_CRASH_KILLS)" << std::endl;
  std::mt19937 random(seed);
  for (int n = 1; n <= kFiledMessages; ++n) Spool(n);
  ASSERT_TRUE(Start()) << m_server.Log();
  ASSERT_TRUE(m_alice.LogIn("alice", kPassword));
  ASSERT_EQ(Rows(List(Alice(), "inbox").body).size(), size_t(kFiledMessages));
  ASSERT_TRUE(IsPage(Alice().Pull("alice", "CreateMailbox",
                                  std::string("Next=done.kpx&Mailbox=") + kFilingBoxes[1])));
  // Half of them to the other mailbox, which tells how long a move takes.
  std::string half = "Next=done.kpx&SrcMailbox=inbox&DstMailbox=boxa&SeqNo=";
  std::string uids;
  for (const Row& row : Rows(List(Alice(), "inbox").body)) {
    if (std::stoi(row.seqNo) > kFiledMessages / 2) continue;
    half += row.seqNo + ",";
    uids += row.uid + ",";
  }
  ASSERT_TRUE(File(Alice(), "MoveMail", half + "&UID=" + uids, kFiledMessages / 2));
  m_server.Kill();

  const std::vector<std::string> boxes(std::begin(kFilingBoxes), std::end(kFilingBoxes));
  int inside = 0;
  // How far past the note a kill may fall, as a share of the time the last
  // moves took: a request's own start, slow on a loaded machine, is in that
  // time too, so a kill that came after the move halves it and one inside
  // stretches it a little, which keeps most kills inside moves.
  double stretch = 1.25;
  for (int round = 0; round < kills; ++round) {
    SCOPED_TRACE("round " + std::to_string(round) + " seed " + std::to_string(seed));
    ASSERT_TRUE(Start()) << m_server.Log();
    ExpectListedOnceAndReadable(Alice(), boxes);
    // Each round builds on the last: past a fault the rest says no more.
    if (HasFailure()) return;
    const int wanted = m_filingSent + 1;
    const uint32_t aliceSeed = random();
    std::thread work([this, aliceSeed] { FilingLoop(Alice(), aliceSeed); });
    // The kill falls somewhere inside the round's first filing request once
    // its first message is on its way (the move's note is written), by the
    // time its messages take lately, or just after it: a request's own
    // start, slow on a loaded machine, would take most kills otherwise.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (m_filingSent < wanted && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string note = UserFolder("alice") + "/127.0.0.1/$_move_$.dat";
    while (m_filing && !fs::exists(note) && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const int64_t span =
        std::max<int64_t>(1000, int64_t(double(m_perMessageUs * m_filingCount) * stretch));
    std::this_thread::sleep_for(std::chrono::microseconds(int64_t(random()) % span));
    if (m_filing) {
      ++inside;
      stretch = stretch * 9 / 8;
    } else {
      stretch = std::max(stretch / 2, 0.001);
    }
    if (getenv("QN_CRASH_DEBUG")) std::cout << m_server.Log() << std::endl;
    m_server.Kill();
    work.join();
  }
  std::cout << inside << " of " << kills << " kills inside a move or removal, " << m_moves
            << " answered, lately " << m_perMessageUs / 1000 << " ms a message" << std::endl;
  EXPECT_GT(inside * 2, kills) << "most kills must land inside moves";

  ASSERT_TRUE(Start()) << m_server.Log();
  m_opened.clear();
  ExpectListedOnceAndReadable(Alice(), boxes);
  m_server.Stop();
  CheckFiles("alice");
}

}  // namespace
}  // namespace e2e
