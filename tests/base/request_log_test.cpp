/*
 * Tests CRequestLog, which is built from a user, a CCommonInformation configuration read from the
 * test installation's qnshare.ini, a RequestClient and a command with its level. Write(code)
 * formats one CRLF line by the LoggingForm setting, fills in the code's text from message.ini or
 * the built-in default, and appends the line under the log folder. It rotates full files into
 * numbered backups, waits for a locked file up to a timeout, and can look up the host name. The
 * fixture rewrites the settings before each scenario, and Entry builds a new configuration so that
 * each entry sees those settings.
 */
#include "base/request_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/log_file_appender.h"
#include "base/message_profile.h"
#include "base/result_codes.h"
#include "platform/http_context.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_installation.h"

namespace {

using Clock = std::chrono::steady_clock;

// Every field placeholder, separated by '|', so one line shows each field's value in its place.
const char kFieldsForm[] =
    "%LoginUser%|%UserAgent%|%RemoteAddr%|%RemoteHost%|%RequestCommand%|%Result%|%Description%";

// Counts CRLF pairs, so a final line without CRLF is not counted and empty text gives 0; each
// search resumes past the pair just found.
int CountLines(const std::string& text) {
  int n = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++n;
  return n;
}

// Uses the steady clock so that changes to the wall clock cannot skew the measured wait.
double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// An outside writer holding the log file's lock.
class OutsideLock {
 public:
  // The file is created if absent and locked exclusively, so an entry that tries to write to it
  // finds it busy until Release.
  explicit OutsideLock(const std::string& path) {
    m_fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
    EXPECT_EQ(flock(m_fd, LOCK_EX), 0);
  }
  // Joining first keeps the releasing thread and Release from touching m_fd at the same time; a
  // second Release is then a no-op.
  ~OutsideLock() {
    if (m_releaser.joinable()) m_releaser.join();
    Release();
  }
  // The thread captures this; the destructor joins it, so the object outlives the delay.
  void ReleaseAfter(std::chrono::milliseconds delay) {
    m_releaser = std::thread([this, delay] {
      std::this_thread::sleep_for(delay);
      Release();
    });
  }

 private:
  // Closing the descriptor drops the flock, and -1 marks it as already released.
  void Release() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
  }
  int m_fd = -1;
  std::thread m_releaser;
};

class RequestLogTest : public ::testing::Test {
 protected:
  // Replaces the whole qnshare.ini, so settings from an earlier call do not carry over.
  void Settings(const std::string& lines) {
    m_install.Write("qnshare.ini", "[Settings]\r\n" + lines);
  }

  // An entry of a level-3 command under a fresh configuration.
  std::unique_ptr<CRequestLog> Entry(const char* user = "taro", int level = 3,
                                     const char* command = "Login") {
    // A fresh configuration per entry picks up the latest Settings text; error 0 means it loaded.
    m_info = std::make_unique<CCommonInformation>();
    EXPECT_EQ(m_info->GetError(), 0);
    return std::make_unique<CRequestLog>(user, m_info.get(), m_client, command, level);
  }

  // Reads the raw bytes, so CRLF endings stay visible; the default is the main log file.
  std::string Log(const std::string& name = "log/qnshare.log") {
    return ReadFileBytes(m_install.Join(name));
  }

  TestInstallation m_install;
  // Holds the user agent, remote address, remote host and whether a remote host is known.
  RequestClient m_client{"Agent/1.0", "192.0.2.7", "192.0.2.7", true};
  std::unique_ptr<CCommonInformation> m_info;
};

// Level names are matched as shown: NORMAL admits level 3 and up, DETAIL admits 2 and up, "debug"
// admits 1, and NONE admits nothing. An unknown name such as "verbose" acts like NORMAL: level 3
// is written and level 2 is not.
TEST_F(RequestLogTest, LevelFilterAdmitsCommandsAtOrAboveTheConfiguredLevel) {
  const struct {
    const char* setting;
    int messageLevel;
    bool written;
  } cases[] = {
      {"NORMAL", 3, true}, {"NORMAL", 2, false}, {"DETAIL", 2, true},   {"DETAIL", 1, false},
      {"debug", 1, true},  {"NONE", 3, false},   {"verbose", 2, false}, {"verbose", 3, true},
  };
  for (const auto& c : cases) {
    // Removing the log makes each case count only its own line.
    std::filesystem::remove(m_install.Join("log/qnshare.log"));
    Settings(std::string("LoggingLevel=") + c.setting + "\r\n");
    Entry("taro", c.messageLevel)->Write(0);
    EXPECT_EQ(CountLines(Log()), c.written ? 1 : 0) << c.setting << " " << c.messageLevel;
  }

  // A failed configuration silences the entry.
  TestInstallation::SetTarget(m_install.Join("missing"));
  CCommonInformation failed;
  CRequestLog silent("taro", &failed, m_client, "Login", 3);
  // Both a failed configuration and a null one give level 0, and WriteLine then reports that
  // nothing was written.
  EXPECT_EQ(silent.GetLevel(), 0);
  EXPECT_FALSE(silent.WriteLine("0", ""));
  CRequestLog none("taro", nullptr, m_client, "Login", 3);
  EXPECT_EQ(none.GetLevel(), 0);
}

// A successful code shows as 0 with an empty description. A null user shows as "~", and E_NOLOGIN
// is written as its number followed by its built-in text.
TEST_F(RequestLogTest, LineCarriesEveryFieldAndTheCodesText) {
  Settings(std::string("LoggingForm=") + kFieldsForm + "\r\n");
  Entry("taro", 3, "Logout")->Write(0);
  Entry(nullptr)->Write(E_NOLOGIN);
  EXPECT_EQ(Log(), std::string("taro|Agent/1.0|192.0.2.7|192.0.2.7|Logout|0|\r\n") +
                       "~|Agent/1.0|192.0.2.7|192.0.2.7|Login|25|" +
                       CMessageProfile::GetDefaultText(E_NOLOGIN) + "\r\n");

  // The installation's message.ini has the last word, an empty text included.
  m_install.Write("message.ini", "[Messages]\r\nE_NOLOGIN=\r\nE_NOUSER=no such user\r\n");
  // The log is cleared so that only the lines written under the new message.ini are compared.
  std::filesystem::remove(m_install.Join("log/qnshare.log"));
  Entry()->Write(E_NOLOGIN);
  Entry()->Write(E_NOUSER);
  // A code with no text anywhere still prints its number, with an empty description.
  Entry()->Write(999);
  EXPECT_EQ(Log(),
            "taro|Agent/1.0|192.0.2.7|192.0.2.7|Login|25|\r\n"
            "taro|Agent/1.0|192.0.2.7|192.0.2.7|Login|18|no such user\r\n"
            "taro|Agent/1.0|192.0.2.7|192.0.2.7|Login|999|\r\n");
}

// The user, the user agent and the extra values all carry placeholders, CR and LF. The expected
// line shows that each CR or LF became a blank, that no inserted text was expanded, and that the
// unset extra value 3 leaves "%3" as it stands.
TEST_F(RequestLogTest, InsertedValuesAreNeitherExpandedAgainNorSplitTheLine) {
  Settings("LoggingForm=%LoginUser%|%UserAgent%|%Description%|%1|%2|%3\r\n");
  m_install.Write("message.ini", "[Messages]\r\nE_RENAMEMAILBOX=from %1 to %2 (%3)\r\n");
  m_client.userAgent = "%LoginUser%\r\n%1";
  auto entry = Entry("%Date%\r\nforged line");
  // The trailing LF becomes a blank in both the %1 field and the description.
  entry->SetExtraValue(1, "box%2\n");
  entry->SetExtraValue(2, "%Time%");
  entry->Write(E_RENAMEMAILBOX);
  // The message text takes the extra values; nothing inserted is read again,
  // an empty extra value leaves its mark, and control bytes become blanks.
  EXPECT_EQ(Log(),
            "%Date%  forged line|%LoginUser%  %1|from box%2  to %Time% (%3)|box%2 |%Time%|%3\r\n");
}

// By default the line starts with a YYYY/MM/DD date, then the time and a comma.
TEST_F(RequestLogTest, DateAndTimeFollowTheirFormats) {
  Entry()->Write(0);
  std::string line = Log();
  EXPECT_TRUE(std::regex_search(line, std::regex("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d,")))
      << line;

  std::filesystem::remove(m_install.Join("log/qnshare.log"));
  // DateFormat "Y%Y" gives 'Y' and the four-digit year, while the 130-character TimeFormat is over
  // the limit, so the time field is empty.
  Settings("LoggingForm=%Date%|%Time%\r\nDateFormat=Y%Y\r\nTimeFormat=" + std::string(130, 'x') +
           "\r\n");
  Entry()->Write(0);
  // A text longer than 127 characters is left out.
  EXPECT_TRUE(std::regex_match(Log(), std::regex("Y\\d{4}\\|\r\n"))) << Log();
}

// LogFileSize 14 holds two 7-byte lines. With two backups, user1-2 move to .000 and user3-4 move
// to .001. With no free backup left, user5-6 overwrite .000, and user7 stays in the main log, so
// .002 never appears.
TEST_F(RequestLogTest, FullFileMovesToTheFirstFreeBackupThenOverwritesTheFirst) {
  // Each line is "userN" CR LF: 7 bytes; two lines fill the file.
  Settings("LoggingForm=%LoginUser%\r\nLogFileSize=14\r\nMaxBackupFiles=2\r\n");
  for (const char* user : {"user1", "user2", "user3", "user4", "user5", "user6", "user7"}) {
    Entry(user)->Write(0);
  }
  EXPECT_EQ(Log("log/qnshare.000"), "user5\r\nuser6\r\n");
  EXPECT_EQ(Log("log/qnshare.001"), "user3\r\nuser4\r\n");
  EXPECT_EQ(Log(), "user7\r\n");
  EXPECT_FALSE(std::filesystem::exists(m_install.Join("log/qnshare.002")));

  const struct {
    const char* path;
    int number;
    const char* backup;
  } names[] = {
      {"log\\a.log", 0, "log\\a.000"},
      {"dir.x/plain", 12, "dir.x/plain.012"},
      {"d\\\x95\x5c.log", 999, "d\\\x95\x5c.999"},  // 表.log
  };
  // The extension of the last path part gives way to a three-digit zero-padded number, or the
  // number is appended when that part has none; the dot in "dir.x" belongs to a folder and is
  // ignored.
  for (const auto& n : names) EXPECT_EQ(MakeLogBackupPath(n.path, n.number), n.backup);
}

TEST_F(RequestLogTest, LineThatDoesNotFitWholeIsCutBackOut) {
  // Each line is "userN" CR LF: 7 bytes. On a disk with room for 10 bytes the
  // second line would stop after 3.
  Settings("LoggingForm=%LoginUser%\r\n");
  // user1 is written first without a limit, so the log holds 7 bytes before the limited write.
  m_info = std::make_unique<CCommonInformation>();
  CRequestLog("user1", m_info.get(), m_client, "Login", 3).Write(0);
  // The limit allows 10 bytes in the file, so user2's 7 bytes cannot all fit; the optional is
  // empty if the limited run could not be made.
  std::optional<std::string> written = RunWithFileSizeLimit(10, [&] {
    return CRequestLog("user2", m_info.get(), m_client, "Login", 3).WriteLine("0", "") ? "written"
                                                                                       : "lost";
  });
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, "lost");
  // The 3 bytes that did fit were taken back out, leaving only the whole first line.
  EXPECT_EQ(Log(), "user1\r\n");

  // With room again the next line follows the last whole one.
  CRequestLog("user3", m_info.get(), m_client, "Login", 3).Write(0);
  EXPECT_EQ(Log(), "user1\r\nuser3\r\n");
}

TEST_F(RequestLogTest, ConcurrentWritersLoseNoLineAcrossRotations) {
  // A 200-byte limit forces many rotations among four threads, and the 30-second timeout lets
  // every writer wait out the others' locks.
  Settings("LoggingForm=%LoginUser%\r\nLogFileSize=200\r\nLoggingTimeout=30\r\n");
  m_info = std::make_unique<CCommonInformation>();
  constexpr int kThreads = 4, kLines = 60;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([this, t] {
      for (int n = 0; n < kLines; ++n) {
        std::string user = "w" + std::to_string(t) + "-" + std::to_string(n);
        CRequestLog(user.c_str(), m_info.get(), m_client, "Login", 3).Write(0);
      }
    });
  }
  for (auto& w : writers) w.join();

  std::multiset<std::string> seen;
  for (const auto& file : std::filesystem::directory_iterator(m_install.Join("log"))) {
    std::string text = ReadFileBytes(file.path().string());
    std::istringstream lines(text);
    // getline splits only at LF, so each stored line keeps its CR.
    for (std::string line; std::getline(lines, line);) seen.insert(line);
    // A moved file never grows again: nobody writes after the move.
    if (file.path().extension() != ".log") {
      // A line is at most 7 bytes ("w3-59" and CRLF), so 200 plus 8 bounds a file moved once it
      // passed its limit.
      EXPECT_LT(text.size(), 200u + 8u) << file.path();
    }
  }
  // The total and the per-name counts together show that no line was lost, duplicated or merged.
  EXPECT_EQ(seen.size(), size_t(kThreads * kLines));
  for (int t = 0; t < kThreads; ++t) {
    for (int n = 0; n < kLines; ++n) {
      EXPECT_EQ(seen.count("w" + std::to_string(t) + "-" + std::to_string(n) + "\r"), 1u);
    }
  }
}

// Retries happen once a second. With a 1-second timeout and the lock freed after 300 ms, the line
// is still written only after about a second. A lock held the whole time gives up after about a
// second, and a timeout of 0 gives up at once with no line.
TEST_F(RequestLogTest, BusyFileIsRetriedOnceASecondUpToTheTimeout) {
  std::filesystem::create_directories(m_install.Join("log"));
  const struct {
    int timeout;
    int holdMs;  // -1: held past the wait
    bool written;
    double minSeconds, maxSeconds;
  } cases[] = {
      {1, 300, true, 0.9, 1.8},
      {1, -1, false, 0.9, 1.8},
      {0, -1, false, 0.0, 0.5},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(m_install.Join("log/qnshare.log"));
    Settings("LoggingTimeout=" + std::to_string(c.timeout) + "\r\n");
    auto entry = Entry();
    {
      // The lock's scope ends before the count, so the destructor has joined and released it by
      // then.
      OutsideLock lock(m_install.Join("log/qnshare.log"));
      if (c.holdMs >= 0) lock.ReleaseAfter(std::chrono::milliseconds(c.holdMs));
      Clock::time_point start = Clock::now();
      entry->Write(0);
      double took = SecondsSince(start);
      EXPECT_GE(took, c.minSeconds) << c.timeout << "/" << c.holdMs;
      EXPECT_LE(took, c.maxSeconds) << c.timeout << "/" << c.holdMs;
    }
    EXPECT_EQ(CountLines(Log()), c.written ? 1 : 0) << c.timeout << "/" << c.holdMs;
  }
}

// Relative names resolve under log and accept either separator. A missing subfolder is dropped,
// leaving the bare file name in log, without creating the folder. An absolute path is used as
// given. Every file is created with mode 0600.
TEST_F(RequestLogTest, LogPathIsResolvedUnderTheLogFolder) {
  std::filesystem::create_directories(m_install.Join("log/sub"));
  std::string absolute = m_install.Join("elsewhere.log");
  const struct {
    std::string setting;
    std::string file;
  } cases[] = {
      {"nosuch\\deeper.log", "log/deeper.log"},  // missing sub-folder: the name alone
      {"sub\\x.log", "log/sub/x.log"},
      {"sub/y.log", "log/sub/y.log"},
      {absolute, "elsewhere.log"},
  };
  for (const auto& c : cases) {
    Settings("LogFileName=" + c.setting + "\r\n");
    Entry()->Write(0);
    EXPECT_EQ(CountLines(Log(c.file)), 1) << c.setting;
    struct stat st {};
    ASSERT_EQ(stat(m_install.Join(c.file).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  EXPECT_FALSE(std::filesystem::exists(m_install.Join("log/nosuch")));
}

// Stands in for the resolver, counting its calls.
class LookupCountingLog : public CRequestLog {
 public:
  using CRequestLog::CRequestLog;
  int calls = 0;

 protected:
  // Returns a name holding CRLF and a placeholder, so the cases show both how often it is called
  // and how the name is cleaned up.
  bool LookupHostName(const char* address, CString& name) override {
    ++calls;
    name = "evil\r\nname%Date%";
    return true;
  }
};

// A host printed twice costs one lookup. No lookup happens when the form lacks %RemoteHost%, when
// the level filter drops the line, when the given host is already a name, when no host is known
// (an empty field), or when VerifyRemoteHost is not set.
TEST_F(RequestLogTest, ReverseLookupOnlyForALineThatPrintsTheHost) {
  const struct {
    const char* settings;
    int messageLevel;
    bool hasHost;
    const char* host;
    int calls;
    const char* line;
  } cases[] = {
      {"VerifyRemoteHost=TRUE\r\nLoggingForm=%RemoteHost%|%RemoteHost%\r\n", 3, true, "192.0.2.7",
       1, "evil  name%Date%|evil  name%Date%\r\n"},
      {"VerifyRemoteHost=TRUE\r\nLoggingForm=%RemoteAddr%\r\n", 3, true, "192.0.2.7", 0,
       "192.0.2.7\r\n"},
      {"VerifyRemoteHost=TRUE\r\nLoggingForm=%RemoteHost%\r\n", 2, true, "192.0.2.7", 0, ""},
      {"VerifyRemoteHost=TRUE\r\nLoggingForm=%RemoteHost%\r\n", 3, true, "client.example", 0,
       "client.example\r\n"},
      {"VerifyRemoteHost=TRUE\r\nLoggingForm=%RemoteHost%\r\n", 3, false, "", 0, "\r\n"},
      {"LoggingForm=%RemoteHost%\r\n", 3, true, "192.0.2.7", 0, "192.0.2.7\r\n"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(m_install.Join("log/qnshare.log"));
    Settings(c.settings);
    CCommonInformation info;
    RequestClient client{"", "192.0.2.7", c.host, c.hasHost};
    LookupCountingLog entry("taro", &info, client, "Login", c.messageLevel);
    entry.Write(0);
    EXPECT_EQ(entry.calls, c.calls) << c.settings;
    EXPECT_EQ(Log(), c.line) << c.settings;
  }
}

// A server whose variables are a map.
int FakeVariable(void* conn, const char* name, char* buf, uint32_t* size) {
  auto* vars = static_cast<std::map<std::string, std::string>*>(conn);
  auto it = vars->find(name);
  if (it == vars->end()) return 0;
  if (it->second.size() + 1 > *size) {
    *size = uint32_t(it->second.size() + 1);
    return 0;
  }
  std::memcpy(buf, it->second.c_str(), it->second.size() + 1);
  *size = uint32_t(it->second.size() + 1);
  return 1;
}

// A value that does not fit its buffer comes back empty rather than cut, and the absent
// REMOTE_HOST leaves hasRemoteHost false.
TEST_F(RequestLogTest, RequestContextGivesTheServerVariables) {
  std::map<std::string, std::string> vars = {
      {"HTTP_USER_AGENT", std::string(1024, 'a')},  // one byte too many for its buffer
      {"REMOTE_ADDR", "198.51.100.1"},
  };
  QN_EXTENSION_CONTROL_BLOCK ecb{};
  ecb.ConnID = &vars;
  ecb.GetServerVariable = FakeVariable;
  CHttpServerContext context(nullptr, &ecb);
  RequestClient client = CRequestLog::ReadServerVariables(&context);
  EXPECT_EQ(client.userAgent, "");
  EXPECT_EQ(client.remoteAddr, "198.51.100.1");
  EXPECT_FALSE(client.hasRemoteHost);

  Settings(std::string("LoggingForm=") + kFieldsForm + "\r\n");
  CCommonInformation info;
  vars["HTTP_USER_AGENT"] = "UA";
  vars["REMOTE_HOST"] = "h.example";
  // Built from the context itself, the entry reads the variables as they are now, including the
  // new agent and host.
  CRequestLog("taro", &info, &context, "Login", 3).Write(0);
  EXPECT_EQ(Log(), "taro|UA|198.51.100.1|h.example|Login|0|\r\n");
}

}  // namespace
