// The configuration and the request log through qnhttpd and QNSHARE's
// GenerateHtml (a command of log level 1): the bare error pages of a failed
// configuration, and the lines, levels, pattern and rotation of the log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/cp932.h"
#include "tests/e2e/http_harness.h"

namespace fs = std::filesystem;

namespace e2e {
namespace {

const char kRegistrySection[] = "[HKEY_LOCAL_MACHINE\\Software\\Korvalent\\Quorvane]\r\n";
const char kLoginPage[] = "/bin/qnshare?GenerateHtml&FileName=login.kpx";

// The built-in texts of the codes, as the pages and the log carry them.
std::string Sjis(const char* utf8) {
  return cp932::FromUtf8(utf8);
}
const std::string kText16 = Sjis("起動されたパラメータが違います。内部エラーが発生しました。");
const std::string kText18 =
    Sjis("指定されたユーザは存在しません。正常にインストールされていない可能性があります。");
const std::string kText19 = Sjis(
    "インストールディレクトリが確認できません。正常にインストールされていない可能性があります。");
const std::string kText20 =
    Sjis("ワークディレクトリが存在しません。正常にインストールされていない可能性があります。");
const std::string kText25 = Sjis("ログインされていません。");

// missing: what the page names as missing, "" for nothing.
std::string BareErrorPage(const std::string& text, const std::string& missing = "") {
  return "<html><head><title>Web Server Extension (COMMON) DLL for Quorvane</title></head>"
         "<body>ERROR!!<BR>\r\n" +
         text + "<BR>\r\n" + (missing.empty() ? "" : "missing: " + missing + "<BR>\r\n") +
         "</body></html>";
}
const char kNoInstallFolder[] = "the installation folder (registry value Target)";
const char kNoWorkFolder[] = "the working folder (WorkingDirectory)";

// qnshare.ini of the given lines (CR LF each).
std::string Settings(const std::vector<std::string>& lines) {
  std::string text = "[Settings]\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Every file of a folder but the placeholders, by name.
std::map<std::string, std::string> FilesIn(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::string name = entry.path().filename().string();
    if (name[0] == '.' || !entry.is_regular_file()) continue;
    std::FILE* f = std::fopen(entry.path().c_str(), "rb");
    std::string content;
    char buf[4096];
    for (size_t n; f && (n = std::fread(buf, 1, sizeof buf, f)) > 0;) content.append(buf, n);
    if (f) std::fclose(f);
    files[name] = content;
  }
  return files;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The time of a "YYYY/MM/DD HH:MM:SS" text read as Japan Standard Time; -1
// when the text has another form.
time_t JapanTime(const std::string& text) {
  struct tm t {};
  char rest = 0;
  if (text.size() != 19 ||
      std::sscanf(text.c_str(), "%4d/%2d/%2d %2d:%2d:%2d%c", &t.tm_year, &t.tm_mon, &t.tm_mday,
                  &t.tm_hour, &t.tm_min, &t.tm_sec, &rest) != 6) {
    return -1;
  }
  t.tm_year -= 1900;
  t.tm_mon -= 1;
  return timegm(&t) - 9 * 3600;
}

class ConfigurationLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_install.Write("users/taro/userinfo.ini", "[Settings]\r\nUserName=acct\r\n");
    WriteSettings({"LoggingLevel=DEBUG"});
  }
  void StartServer() {
    ASSERT_TRUE(m_server.Start(m_install.Path(), RealModuleDir())) << m_server.Log();
  }
  // Settings are read on every request: a new qnshare.ini counts from the
  // next one on.
  void WriteSettings(const std::vector<std::string>& lines) {
    m_install.Write("qnshare.ini", Settings(lines));
  }
  HttpReply Generate(const std::string& query) {
    return Get(m_server.Port(), "/bin/qnshare?GenerateHtml" + query);
  }
  std::string LogFolder() const { return m_install.Path() + "/log"; }
  std::map<std::string, std::string> LogFiles() const { return FilesIn(LogFolder()); }
  void ClearLogFolder() const {
    for (const auto& file : LogFiles()) fs::remove(LogFolder() + "/" + file.first);
  }

  InstallCopy m_install;
  QnHttpd m_server;
};

TEST_F(ConfigurationLogTest, WithoutRegistryValueEveryRequestGetsTheBarePageOf19) {
  ASSERT_TRUE(m_server.Start("", RealModuleDir())) << m_server.Log();
  HttpReply r = Get(m_server.Port(), kLoginPage);
  // Unusable until the operator mends it: a health check sees 503, not a page.
  EXPECT_EQ(r.status, 503);
  EXPECT_EQ(r.body, BareErrorPage(kText19, kNoInstallFolder));
}

// Target read from a registry file of the test's own: each row rewrites it,
// and the last one names the installation, which then works and logs.
TEST_F(ConfigurationLogTest, TargetThatNamesNoFolderGivesTheBarePageOf19) {
  TempFolder registryFolder;
  const std::string registry = registryFolder.Path() + "/registry.ini";
  // A real installation whose name is too long for the value's buffer.
  std::string longFolder = registryFolder.Path();
  while (longFolder.size() < 300) longFolder += "/" + std::string(60, 'd');
  fs::create_directories(longFolder + "/log");
  std::FILE* ini = std::fopen((longFolder + "/qnshare.ini").c_str(), "wb");
  ASSERT_NE(ini, nullptr);
  std::fputs(Settings({"LoggingLevel=DEBUG"}).c_str(), ini);
  std::fclose(ini);
  // The first entry of a name is the one the server's getenv finds.
  ASSERT_TRUE(m_server.Start("", RealModuleDir(), {}, {"QUORVANE_REGISTRY=" + registry}))
      << m_server.Log();

  const struct {
    const char* what;
    std::string content;  // "" : no registry file
  } cases[] = {
      {"no registry file", ""},
      {"no Target", kRegistrySection},
      {"empty Target", std::string(kRegistrySection) + "Target=\r\n"},
      {"a file", std::string(kRegistrySection) + "Target=" + m_install.Path() + "/qnshare.ini\r\n"},
      {"a missing folder",
       std::string(kRegistrySection) + "Target=" + m_install.Path() + "/none\r\n"},
      {"a folder name too long", std::string(kRegistrySection) + "Target=" + longFolder + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(registry);
    if (!c.content.empty()) registryFolder.Write("registry.ini", c.content);
    HttpReply r = Get(m_server.Port(), kLoginPage);
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(r.body, BareErrorPage(kText19, kNoInstallFolder));
  }
  EXPECT_TRUE(FilesIn(longFolder + "/log").empty());
  EXPECT_TRUE(LogFiles().empty());

  registryFolder.Write("registry.ini",
                       std::string(kRegistrySection) + "Target=" + m_install.Path() + "\r\n");
  HttpReply r = Get(m_server.Port(), kLoginPage);
  EXPECT_NE(r.body.find("qnentry?Login"), std::string::npos) << r.body;
  EXPECT_EQ(Lines(LogFiles()["qnshare.log"]).size(), 1u);
}

TEST_F(ConfigurationLogTest, WorkingFolderThatCannotBeMadeGivesTheBarePageOf20) {
  StartServer();
  TempFolder elsewhere;
  const std::string made = elsewhere.Path() + "/a/b/work";
  const struct {
    std::string workingDirectory;
    bool workIsAFile;  // the default folder "work" is a regular file
    const char* text;  // nullptr: the request goes on
  } cases[] = {
      {m_install.Path() + "/qnshare.ini/work", false, kText20.c_str()},
      {"", true, kText20.c_str()},
      {made, false, nullptr},
      {"", false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.workingDirectory + (c.workIsAFile ? " (work is a file)" : ""));
    fs::remove_all(m_install.Path() + "/work");
    if (c.workIsAFile) {
      m_install.Write("work", "not a folder");
    } else {
      fs::create_directory(m_install.Path() + "/work");
    }
    WriteSettings({"LoggingLevel=DEBUG", "WorkingDirectory=" + c.workingDirectory});
    ClearLogFolder();
    HttpReply r = Get(m_server.Port(), kLoginPage);
    EXPECT_EQ(r.status, c.text ? 503 : 200);
    if (c.text) {
      EXPECT_EQ(r.body, BareErrorPage(c.text, kNoWorkFolder));
      EXPECT_TRUE(LogFiles().empty());
    } else {
      EXPECT_NE(r.body.find("qnentry?Login"), std::string::npos) << r.body;
      EXPECT_EQ(Lines(LogFiles()["qnshare.log"]).size(), 1u);
    }
  }
  struct stat st {};
  ASSERT_EQ(stat(made.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// GenerateHtml is a command of level 1, which only DEBUG admits; Login (of
// QNENTRY, another module writing the same file) is of level 3.
TEST_F(ConfigurationLogTest, LevelDecidesWhichCommandsAreLogged) {
  StartServer();
  const struct {
    const char* setting;
    const char* lines;  // the commands of the lines, in order
  } cases[] = {
      {"LoggingLevel=DEBUG", "GenerateHtml Login"},
      {"LoggingLevel=debug", "GenerateHtml Login"},
      {"LoggingLevel=DETAIL", "Login"},
      {"LoggingLevel=NORMAL", "Login"},
      {"LoggingLevel=verbose", "Login"},
      {"", "Login"},
      {"LoggingLevel=NONE", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    WriteSettings({c.setting});
    ClearLogFolder();
    EXPECT_EQ(Get(m_server.Port(), kLoginPage).status, 200);
    // A user without settings: refused before any mail server is asked.
    EXPECT_EQ(Post(m_server.Port(), "/bin/qnentry?Login", "txUserName=nobody&txPassword=x",
                   "Content-Type: application/x-www-form-urlencoded\r\n")
                  .status,
              200);
    std::map<std::string, std::string> files = LogFiles();
    std::string commands;
    for (const std::string& line : Lines(files["qnshare.log"])) {
      size_t user = line.find("],") + 2;
      size_t command = line.find(',', user) + 1;
      commands +=
          (commands.empty() ? "" : " ") + line.substr(command, line.find(',', command) - command);
    }
    EXPECT_EQ(commands, c.lines);
    EXPECT_LE(files.size(), 1u);
  }
}

TEST_F(ConfigurationLogTest, LineInTheDefaultPattern) {
  m_install.Write("message.ini", "[Messages]\r\nE_NOUSER=no such user\r\n");
  StartServer();
  const struct {
    const char* query;
    std::string tail;  // the line after "date time,"
  } cases[] = {
      {"&FileName=login.kpx", "127.0.0.1[127.0.0.1],~,GenerateHtml,0,"},
      // A user without a session (code 25 has no text in message.ini).
      {"&UserName=taro&FileName=login.kpx", "127.0.0.1[127.0.0.1],taro,GenerateHtml,25," + kText25},
      {"&UserName=nobody&FileName=login.kpx",
       "127.0.0.1[127.0.0.1],nobody,GenerateHtml,18,no such user"},
      {"&UserLevel=..&FileName=login.kpx", "127.0.0.1[127.0.0.1],~,GenerateHtml,16," + kText16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    ClearLogFolder();
    time_t before = time(nullptr);
    Generate(c.query);
    time_t after = time(nullptr);
    std::string log = LogFiles()["qnshare.log"];
    ASSERT_EQ(Lines(log).size(), 1u) << log;
    ASSERT_GT(log.size(), 20u);
    EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
    // The date and time are Japan's when the server was started without TZ.
    time_t logged = JapanTime(log.substr(0, 19));
    EXPECT_GE(logged, before - 1) << log;
    EXPECT_LE(logged, after + 1) << log;
    EXPECT_EQ(log.substr(20), c.tail + "\r\n");
  }
  // A missing log folder is made again; both stay private.
  fs::remove_all(LogFolder());
  Generate("&FileName=login.kpx");
  struct stat folder {
  }, file{};
  ASSERT_EQ(stat(LogFolder().c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((LogFolder() + "/qnshare.log").c_str(), &file), 0);
  EXPECT_EQ(file.st_mode & 0777, 0600u);
}

TEST_F(ConfigurationLogTest, ConfiguredPatternFormatsAndFileName) {
  StartServer();
  TempFolder elsewhere;
  const struct {
    std::string fileName;
    std::string folder;  // where the line goes
    std::string file;
  } cases[] = {
      {"access.txt", LogFolder(), "access.txt"},
      // A sub-folder that does not exist: the name alone, in the log folder.
      {"sub/inner.log", LogFolder(), "inner.log"},
      {elsewhere.Path() + "/full.log", elsewhere.Path(), "full.log"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileName);
    WriteSettings({"LoggingLevel=DEBUG", "LogFileName=" + c.fileName,
                   "LoggingForm=%UserAgent%|%Date%|%Time%|%RequestCommand%|%Result%%%",
                   "DateFormat=%Y", "TimeFormat=[%Z]"});
    ClearLogFolder();
    Get(m_server.Port(), kLoginPage, "User-Agent: probe/1.0\r\n");
    char year[8];
    time_t now = time(nullptr) + 9 * 3600;
    struct tm japan {};
    gmtime_r(&now, &japan);
    std::strftime(year, sizeof year, "%Y", &japan);
    std::map<std::string, std::string> files = FilesIn(c.folder);
    EXPECT_EQ(files[c.file], "probe/1.0|" + std::string(year) + "|[JST]|GenerateHtml|0%%\r\n");
    EXPECT_EQ(files.size(), 1u);
  }
}

// A user name is logged as given, on the request's one line: its control
// bytes become blanks and no placeholder inside it is expanded.
TEST_F(ConfigurationLogTest, UserNamesAreLoggedAsGivenOnOneLine) {
  StartServer();
  const struct {
    const char* parameter;
    const char* logged;
  } cases[] = {
      {"a%0D%0Ab", "a  b"},
      {"%25Date%25", "%Date%"},
      {"%25Description%25%251", "%Description%%1"},
      {"x%0D%0A2000/01/01%2000:00:00,10.0.0.1", "x  2000/01/01 00:00:00,10.0.0.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameter);
    ClearLogFolder();
    Generate(std::string("&FileName=login.kpx&UserName=") + c.parameter);
    std::vector<std::string> lines = Lines(LogFiles()["qnshare.log"]);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(19),
              std::string(",127.0.0.1[127.0.0.1],") + c.logged + ",GenerateHtml,18," + kText18);
  }
}

// Each row: requests by users u1, u2, ... one after the other, then where
// each user's line is.
TEST_F(ConfigurationLogTest, FullLogFileMovesToNumberedBackups) {
  StartServer();
  const struct {
    const char* size;
    const char* backups;
    int requests;
    std::map<std::string, std::string> users;  // file -> users of its lines
  } cases[] = {
      {"1", "2", 4, {{"qnshare.log", "u4"}, {"qnshare.000", "u3"}, {"qnshare.001", "u2"}}},
      // Below 1 counts as one backup.
      {"1", "0", 3, {{"qnshare.log", "u3"}, {"qnshare.000", "u2"}}},
      // No limit.
      {"0", "2", 3, {{"qnshare.log", "u1 u2 u3"}}},
      // A threshold, not a cap: the line that reaches it is written whole.
      {"150", "5", 4, {{"qnshare.log", "u3 u4"}, {"qnshare.000", "u1 u2"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("LogFileSize=") + c.size + " MaxBackupFiles=" + c.backups);
    WriteSettings({"LoggingLevel=DEBUG", std::string("LogFileSize=") + c.size,
                   std::string("MaxBackupFiles=") + c.backups});
    ClearLogFolder();
    for (int n = 1; n <= c.requests; ++n) {
      Generate("&FileName=login.kpx&UserName=u" + std::to_string(n));
    }
    std::map<std::string, std::string> found;
    for (const auto& file : LogFiles()) {
      std::string users;
      for (const std::string& line : Lines(file.second)) {
        size_t start = line.find("],") + 2;
        users += (users.empty() ? "" : " ") + line.substr(start, line.find(',', start) - start);
      }
      found[file.first] = users;
    }
    EXPECT_EQ(found, c.users);
  }
}

// Another process holding the file: a writer waits up to LoggingTimeout
// seconds for it, then gives the line up; the request goes on either way.
TEST_F(ConfigurationLogTest, BusyLogFileIsWaitedForUpToTheTimeout) {
  StartServer();
  const std::string path = LogFolder() + "/qnshare.log";
  const struct {
    const char* timeout;
    int heldMilliseconds;  // then the lock is let go
    size_t lines;
  } cases[] = {
      {"0", 2500, 0},
      {"1", 2500, 0},
      {"4", 1200, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("LoggingTimeout=") + c.timeout);
    WriteSettings({"LoggingLevel=DEBUG", std::string("LoggingTimeout=") + c.timeout});
    ClearLogFolder();
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    std::thread holder([fd, &c] {
      std::this_thread::sleep_for(std::chrono::milliseconds(c.heldMilliseconds));
      close(fd);
    });
    HttpReply r = Get(m_server.Port(), kLoginPage);
    holder.join();
    EXPECT_NE(r.body.find("qnentry?Login"), std::string::npos);
    EXPECT_EQ(Lines(LogFiles()["qnshare.log"]).size(), c.lines);
  }
}

// Concurrent requests share the file and its rotation without losing or
// mixing a line.
TEST_F(ConfigurationLogTest, ConcurrentRequestsWriteWholeLines) {
  WriteSettings({"LoggingLevel=DEBUG", "LogFileSize=400"});
  StartServer();
  constexpr int kClients = 8;
  constexpr int kEach = 5;
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([this, c] {
      for (int n = 0; n < kEach; ++n) {
        Generate("&FileName=login.kpx&UserName=c" + std::to_string(c) + "n" + std::to_string(n));
      }
    });
  }
  for (std::thread& t : clients) t.join();
  std::map<std::string, int> seen;
  for (const auto& file : LogFiles()) {
    for (const std::string& line : Lines(file.second)) {
      size_t start = line.find("],") + 2;
      seen[line.substr(start, line.find(',', start) - start)]++;
      ASSERT_GE(line.size(), kText18.size()) << line;
      EXPECT_EQ(line.substr(line.size() - kText18.size()), kText18) << line;
    }
  }
  EXPECT_EQ(seen.size(), size_t(kClients * kEach));
  for (const auto& user : seen) EXPECT_EQ(user.second, 1) << user.first;
  EXPECT_GT(LogFiles().size(), 2u);
}

}  // namespace
}  // namespace e2e
