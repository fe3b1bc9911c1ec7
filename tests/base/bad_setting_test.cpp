// Settings an operator got wrong: each takes its built-in default and is
// reported once on the server's log, again only after the file changed.
#include "base/bad_setting.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "base/common_profile.h"
#include "base/profile_choices.h"
#include "base/user_profile.h"
#include "tests/support/temp_folder.h"

namespace {

// One bad line and how to read it back: read opens the file anew at path and returns the value the
// profile gives, as decimal text.
struct BadCase {
  const char* file;   // "qnshare.ini" or "userinfo.ini"
  const char* line;   // key=value
  const char* value;  // as used, after the default took over
  std::function<std::string(const std::string& path)> read;
};

// A new profile per call, so each call reads the file again rather than reusing an earlier
// profile.
std::string Shared(const std::string& path, std::function<std::string(CCommonProfile&)> get) {
  CCommonProfile p(path.c_str());
  return get(p);
}

std::string User(const std::string& path, std::function<std::string(CUserProfile&)> get) {
  CUserProfile p(path.c_str());
  return get(p);
}

// Every line a read wrote to stderr.
std::string Reported(const std::function<void()>& read) {
  // gtest's internal capture: everything written to stderr while read runs comes back as one
  // string.
  testing::internal::CaptureStderr();
  read();
  return testing::internal::GetCapturedStderr();
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  // Searching again from at + 1 counts overlapping matches too.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(BadSettingTest, EachTakesItsDefaultAndIsReportedOncePerVersionOfItsFile) {
  const BadCase cases[] = {
      {"qnshare.ini", "LoginTimeout=abc", "1800",
       [](const std::string& p) {
         return Shared(p, [](CCommonProfile& s) { return std::to_string(s.GetLoginTimeout()); });
       }},
      {"qnshare.ini", "UseCookie=maybe", "1",
       [](const std::string& p) {
         return Shared(p, [](CCommonProfile& s) { return std::to_string(s.GetUseCookie()); });
       }},
      {"qnshare.ini", "LoggingLevel=LOUD", "3",
       [](const std::string& p) {
         return Shared(p, [](CCommonProfile& s) { return std::to_string(s.GetLoggingLevel()); });
       }},
      {"qnshare.ini", "LogFileSize=10MB", "100000",
       [](const std::string& p) {
         return Shared(p, [](CCommonProfile& s) { return std::to_string(s.GetLogFileSize()); });
       }},
      {"userinfo.ini", "RcvProtocol=IMAP5", "3",
       [](const std::string& p) {
         return User(p, [](CUserProfile& s) { return std::to_string(s.GetRcvProtocolNumber()); });
       }},
      {"userinfo.ini", "RcvPortNumber=pop", "0",
       [](const std::string& p) {
         return User(p, [](CUserProfile& s) { return std::to_string(s.GetRcvPortNumber()); });
       }},
      {"userinfo.ini", "LeaveOnServer=yes", "1",
       [](const std::string& p) {
         return User(p, [](CUserProfile& s) { return std::to_string(s.GetLeaveOnServer()); });
       }},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.line);
    TempFolder dir;
    const std::string path = dir.Join(c.file);
    // The file holds only the section header and the bad line, so any report can come only from
    // that key.
    WriteFileBytes(path, std::string("[Settings]\r\n") + c.line + "\r\n");
    std::string value;
    const std::string first = Reported([&] { value = c.read(path); });
    EXPECT_EQ(value, c.value);
    // The start of the expected report; its tail, the reason and the default, is checked in the
    // last test.
    const std::string line = "qnhttpd: warning: " + path + " [Settings] " + c.line;
    EXPECT_EQ(Count(first, line), 1u) << first;
    // A single newline in all of stderr: the report is one line and nothing else was written.
    EXPECT_EQ(Count(first, "\n"), 1u) << first;
    // Read again by later requests: quiet while the file stays as it is.
    EXPECT_EQ(Reported([&] { c.read(path); }), "");
    // An edit that keeps the mistake is reported again.
    WriteFileBytes(path, std::string("[Settings]\r\n; edited\r\n") + c.line + "\r\n");
    // The added comment line makes the file differ from the one already reported, so the same bad
    // line warns once more.
    EXPECT_EQ(Count(Reported([&] { c.read(path); }), line), 1u);
  }
}

TEST(BadSettingTest, GoodAndMissingValuesAreQuiet) {
  TempFolder dir;
  const std::string path = dir.Join("qnshare.ini");
  // " 30 " is read as 30 despite its blanks, "false" is a valid UseCookie value, and an empty
  // LogFileSize counts as missing and takes its default quietly.
  WriteFileBytes(path, "[Settings]\r\nLoginTimeout= 30 \r\nUseCookie=false\r\nLogFileSize=\r\n");
  const std::string reported = Reported([&] {
    CCommonProfile shared(path.c_str());
    EXPECT_EQ(shared.GetLoginTimeout(), 30);
    EXPECT_FALSE(shared.GetUseCookie());
    EXPECT_EQ(shared.GetLogFileSize(), 100000);
    // A file that does not exist gives defaults without any report.
    CCommonProfile none(dir.Join("none.ini").c_str());
    EXPECT_EQ(none.GetLoginTimeout(), 1800);
  });
  EXPECT_EQ(reported, "");
}

TEST(BadSettingTest, ValuesCannotForgeLogLinesAndCollectorsTakeEveryReport) {
  CBadSettingCollector collector;
  // The value's newline would start a forged "qnhttpd:" line; the report shows it as a blank
  // instead.
  ReportBadSetting("/x/qnshare.ini", "Settings", "LoginTimeout", "1\nqnhttpd: ok", "1800");
  ReportBadSetting("/x/qnshare.ini", "Settings", "LoginTimeout", "1\nqnhttpd: ok", "1800");
  // Two identical calls give two lines: the collector keeps every report it gets.
  ASSERT_EQ(collector.Lines().size(), 2u);
  EXPECT_EQ(collector.Lines()[0],
            "qnhttpd: warning: /x/qnshare.ini [Settings] LoginTimeout=1 qnhttpd: ok: not a valid "
            "value; the default \"1800\" is used");
}

}  // namespace
