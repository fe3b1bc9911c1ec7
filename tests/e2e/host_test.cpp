// qnhttpd with the stand-in module: what the host hands a module, how it
// assembles the module's answer, its own refusals and its shutdown.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <thread>
#include <utility>

#include "platform/cp932.h"
#include "platform/profile.h"
#include "tests/e2e/echo_host_fixture.h"
#include "tests/e2e/http_harness.h"
#include "tests/support/sanitizer_report.h"
#include "web/product_version.h"

namespace fs = std::filesystem;

namespace e2e {
namespace {

// Each test starts qnhttpd through the fixture's StartServer, with options where given, and
// reaches it through Port() and m_server.
class HostTest : public EchoHostTest {};

TEST_F(HostTest, PostBodyArrivesWholeInTheBlock) {
  StartServer();
  // The i / 251 term shifts the pattern every 251 bytes, so the 300000 bytes do not repeat every
  // 256 and cover every byte value, NUL included; a dropped or misplaced block would change the
  // checksum.
  std::string body(300000, '\0');
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 + i / 251);
  unsigned long sum = 0;
  // A position-sensitive hash, sum * 31 + byte, masked to 32 bits so its value does not depend on
  // the width of unsigned long.
  for (unsigned char c : body) sum = (sum * 31 + c) & 0xFFFFFFFFul;

  // The body is sent only after the host answers the Expect header. The query keeps %41 undecoded,
  // as the query check below shows.
  HttpReply r = Post(Port(), "/bin/qnpost?echo&x=%41", body, "Expect: 100-continue\r\n");
  ASSERT_EQ(200, r.status);
  EXPECT_NE(std::string::npos, r.body.find("method=POST\n"));
  EXPECT_NE(std::string::npos, r.body.find("query=echo&x=%41\n"));
  EXPECT_NE(std::string::npos, r.body.find("path=/bin/qnpost\n"));
  // Both total and available are 300000: the whole body is in the block when the module is called,
  // and readclient=0 shows it never had to read more.
  EXPECT_NE(std::string::npos, r.body.find("total=300000\navailable=300000\n"));
  EXPECT_NE(std::string::npos, r.body.find("sum=" + std::to_string(sum) + "\n"));
  EXPECT_NE(std::string::npos, r.body.find("readclient=0\n"));
}

TEST_F(HostTest, BodyOverTheLimitIsRefusedBeforeItIsRead) {
  StartServer({"--max-body", "1000"});
  // Only the head is sent: the answer must come without the body.
  HttpReply r = SendRaw(Port(),
                        "POST /bin/qnpull?echo HTTP/1.1\r\nHost: x\r\n"
                        "Content-Length: 1000001\r\n\r\n");
  // The refusal comes on the head alone, since Content-Length 1000001 is over the 1000 set by
  // --max-body.
  EXPECT_EQ(413, r.status);
  // No name= line in the body: the module never ran.
  EXPECT_EQ(std::string::npos, r.body.find("name="));

  // A body of exactly the limit, 1000 bytes, is accepted and handed over whole.
  HttpReply atLimit = Post(Port(), "/bin/qnpull?echo", std::string(1000, 'a'));
  EXPECT_EQ(200, atLimit.status);
  EXPECT_NE(std::string::npos, atLimit.body.find("available=1000\n"));
}

TEST_F(HostTest, BodyOfUnknownLengthIsAnnouncedAsUnknown) {
  StartServer();
  // 4294967295 is the largest 32-bit unsigned value, announced as the total when the length is not
  // known; nothing is available in the block beforehand.
  const std::string unknown = "total=4294967295\navailable=0\n";
  HttpReply chunked = SendRaw(Port(),
                              "POST /bin/qnpull?echo HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                              "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n");
  EXPECT_EQ(200, chunked.status);
  EXPECT_NE(std::string::npos, chunked.body.find(unknown)) << chunked.body;

  // A POST with neither Content-Length nor chunking counts as unknown too, where the GET below,
  // with no body at all, announces 0.
  HttpReply lengthless =
      SendRaw(Port(), "POST /bin/qnpull?echo HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_NE(std::string::npos, lengthless.body.find(unknown)) << lengthless.body;

  HttpReply get = Get(Port(), "/bin/qnpull?echo");
  EXPECT_NE(std::string::npos, get.body.find("total=0\navailable=0\n"));
}

TEST_F(HostTest, ServerVariablesComeFromTheRequest) {
  StartServer();
  HttpReply r = Get(Port(), "/bin/qnentry?echo",
                    "Cookie: a=1\r\nCookie: Digest=0123\r\nUser-Agent: probe/1.0\r\n"
                    "Content-Type: text/plain\r\n");
  ASSERT_EQ(200, r.status);
  EXPECT_NE(std::string::npos, r.body.find("CONTENT_TYPE=text/plain\n"));
  // The two Cookie lines reach the module joined by "; " into one value.
  EXPECT_NE(std::string::npos, r.body.find("HTTP_COOKIE=a=1; Digest=0123\n"));
  EXPECT_NE(std::string::npos, r.body.find("HTTP_USER_AGENT=probe/1.0\n"));
  EXPECT_NE(std::string::npos, r.body.find("REMOTE_ADDR=127.0.0.1\n"));
  EXPECT_NE(std::string::npos, r.body.find("REMOTE_HOST=127.0.0.1\n"));
  // A variable the host does not know reads "(none)" rather than an error.
  EXPECT_NE(std::string::npos, r.body.find("NO_SUCH_VARIABLE=(none)\n"));
  // Too small a buffer fails and says how much is needed.
  EXPECT_NE(std::string::npos, r.body.find("small_buffer=0,10\n"));

  HttpReply bare = Get(Port(), "/bin/qnentry?echo");
  // With no Cookie header at all, HTTP_COOKIE is unknown rather than empty.
  EXPECT_NE(std::string::npos, bare.body.find("HTTP_COOKIE=(none)\n"));
}

// One request to qnpull with its query and the answer the host must build from the module's
// output.
struct AssemblyCase {
  const char* query;
  int status;
  const char* contentType;  // "" when the response must have none
  const char* body;
};

TEST_F(HostTest, ResponseIsAssembledFromTheModulesAnswer) {
  StartServer();
  // Statuses 404 and 299 pass through, while 42 and 2000 become 500 with the module's body kept; a
  // failed call gives 500 with an empty body.
  const AssemblyCase cases[] = {
      {"", 200, "text/html; charset=Shift_JIS", "echo default page of qnpull\r\n"},
      {"download", 200, "octet/stream", "hello"},
      {"headers", 200, "text/html; charset=Shift_JIS", "body"},
      {"sent=404", 404, "text/plain", "sent"},
      {"sent=299", 299, "text/plain", "sent"},
      {"sent=42", 500, "text/plain", "sent"},
      {"sent=2000", 500, "text/plain", "sent"},
      {"status=413", 413, "text/html; charset=Shift_JIS", ""},
      {"fail", 500, "text/html; charset=Shift_JIS", ""},
  };
  for (const AssemblyCase& c : cases) {
    SCOPED_TRACE(c.query);
    HttpReply r = Get(Port(), std::string("/bin/qnpull?") + c.query);
    EXPECT_EQ(c.status, r.status);
    EXPECT_EQ(c.contentType, r.Header("Content-Type"));
    EXPECT_EQ(c.body, r.body);
    // In every case there is exactly one Content-Length, equal to the body's size.
    EXPECT_EQ(1, r.HeaderCount("Content-Length"));
    EXPECT_EQ(std::to_string(r.body.size()), r.Header("Content-Length"));
    EXPECT_EQ("nosniff", r.Header("X-Content-Type-Options"));
    EXPECT_EQ(1, r.HeaderCount("X-Content-Type-Options"));
    EXPECT_EQ("no-referrer", r.Header("Referrer-Policy"));
    // Whatever the module says, no page of mail stays in a cache.
    EXPECT_EQ("no-store", r.Header("Cache-Control"));
    EXPECT_EQ(1, r.HeaderCount("Cache-Control"));
  }
}

TEST_F(HostTest, ModuleHeaderLinesKeepTheirOrderAndRepeats) {
  StartServer();
  HttpReply r = Get(Port(), "/bin/qnpull?headers");
  ASSERT_EQ(200, r.status);
  // Two Set-Cookie lines stay two lines, in the module's order.
  ASSERT_EQ(2, r.HeaderCount("Set-Cookie"));
  std::vector<std::string> cookies;
  for (const auto& h : r.headers) {
    if (h.first == "Set-Cookie") cookies.push_back(h.second);
  }
  EXPECT_EQ("Digest=abc; path=/", cookies[0]);
  EXPECT_EQ("other=1", cookies[1]);
  EXPECT_EQ("", r.Header("Transfer-Encoding"));
}

TEST_F(HostTest, ModuleUrlsIgnoreCaseAndTakeDll) {
  StartServer();
  // Matching ignores case, takes an optional .dll and an empty query, and decodes %73 to "s"
  // before matching; extra letters, a trailing slash or a missing /bin give 404.
  const std::pair<const char*, int> cases[] = {
      {"/bin/qnshare", 200},   {"/BIN/QnShare.DLL", 200}, {"/bin/qnpost.dll?", 200},
      {"/bin/qnsharex", 404},  {"/bin/qnshare/", 404},    {"/qnshare", 404},
      {"/bin/qn%73hare", 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(c.second, Get(Port(), c.first).status);
  }
  EXPECT_EQ("echo default page of qnshare\r\n", Get(Port(), "/BIN/QnShare.DLL").body);
}

TEST_F(HostTest, RootRedirectsToTheLoginPage) {
  StartServer();
  HttpReply r = Get(Port(), "/");
  EXPECT_EQ(302, r.status);
  // Location begins with /bin/qnshare followed by a query.
  EXPECT_EQ(0u, r.Header("Location").find("/bin/qnshare?"));
}

TEST_F(HostTest, MethodsAndTargetsTheHostRefuses) {
  StartServer();
  // Methods are case-sensitive, so "get" is 501 like FOO, PUT and DELETE; POST to a file is 405;
  // bad escapes, an encoded NUL, dot segments raw or encoded, an encoded backslash and an
  // absolute-form target are 400.
  const std::pair<const char*, int> cases[] = {
      {"FOO /bin/qnpull HTTP/1.1", 501},
      {"PUT /bin/qnpull HTTP/1.1", 501},
      {"DELETE /_default/_system/htmlform/default.css HTTP/1.1", 501},
      {"get /bin/qnpull HTTP/1.1", 501},
      {"POST /_default/_system/htmlform/default.css HTTP/1.1", 405},
      {"GET /bin/%zz HTTP/1.1", 400},
      {"GET /bin/qnpull%00 HTTP/1.1", 400},
      {"GET /_default/_system/htmlform/../../../qnshare.ini HTTP/1.1", 400},
      {"GET /_default/_system/htmlform/%2e%2e/userinfo.ini HTTP/1.1", 400},
      {"GET /_default/_system/htmlform/..%5cuserinfo.ini HTTP/1.1", 400},
      {"GET http://127.0.0.1/bin/qnpull HTTP/1.1", 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    HttpReply r =
        SendRaw(Port(), std::string(c.first) +
                            "\r\nHost: x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(c.second, r.status);
    // No echo in the body: the host answered without calling a module.
    EXPECT_EQ(std::string::npos, r.body.find("echo")) << r.body;
  }
}

TEST_F(HostTest, ManyConcurrentRequestsAllComeBack) {
  StartServer();
  // Each request holds its thread 300 ms: served one after another, 48 would
  // take over 14 s.
  constexpr int kRequests = 48;
  std::atomic<int> ok{0};
  auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  // Odd and even requests go to two modules, so calls must overlap within each module, not only
  // across them.
  for (int i = 0; i < kRequests; ++i) {
    threads.emplace_back([&, i] {
      HttpReply r = Get(Port(), i % 2 ? "/bin/qnpull?sleep=300" : "/bin/qnpost?sleep=300");
      if (r.status == 200 && r.body == "slept") ++ok;
    });
  }
  for (auto& t : threads) t.join();
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(kRequests, ok.load());
  // Finishing in under 5 s shows the calls ran side by side.
  EXPECT_LT(took, std::chrono::seconds(5));
}

TEST_F(HostTest, KeepAliveCarriesSeveralRequests) {
  StartServer();
  const std::string one = "GET /bin/qnpull?big=3000 HTTP/1.1\r\nHost: x\r\n\r\n";
  // All three requests go in one send, so they are pipelined on one connection; the last asks the
  // server to close, which ends the exchange.
  std::string all = Exchange(
      Port(), one + one + "GET /bin/qnpull HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  size_t answers = 0;
  for (size_t at = all.find("HTTP/1.1 200 "); at != std::string::npos;
       at = all.find("HTTP/1.1 200 ", at + 1)) {
    ++answers;
  }
  EXPECT_EQ(3u, answers);
  // The 3000 x characters show that a large body came back whole between the other answers.
  EXPECT_NE(std::string::npos, all.find(std::string(3000, 'x')));
  EXPECT_NE(std::string::npos, all.find("echo default page of qnpull"));
}

TEST_F(HostTest, ShutdownTerminatesEveryModule) {
  StartServer();
  EXPECT_EQ(200, Get(Port(), "/bin/qnpull").status);
  EXPECT_EQ(0, m_server.Stop());
  std::string log = m_server.Log();
  for (const char* m : {"qnentry", "qnpull", "qnpost", "qnshare"}) {
    // Each of the four modules is terminated at shutdown, including those never called.
    EXPECT_NE(std::string::npos, log.find(std::string("echo module ") + m + " terminated")) << m;
  }
}

// The access line of the first request with method and path, or "" when none.
std::string AccessLineFor(const std::string& log, const std::string& method,
                          const std::string& path) {
  // The spaces around client address, method and path keep /bin/qnpull from matching a longer
  // path.
  const std::string middle = " 127.0.0.1 " + method + " " + path + " ";
  size_t at = log.find(middle);
  if (at == std::string::npos) return std::string();
  // The line runs back to the previous newline, or to the start of the log.
  size_t begin = log.rfind('\n', at);
  begin = begin == std::string::npos ? 0 : begin + 1;
  // When the line is the last, find returns npos and substr takes the rest of the log.
  return log.substr(begin, log.find('\n', at) - begin);
}

struct AccessCase {
  const char* env;     // the server's TZ, "" for none
  const char* target;  // requested with GET
  const char* line;    // expected, after the time
};

// With no TZ given the lines carry +09:00. Only the command is logged: the first query key, or
// MfcISAPICommand's value under any case, or "-" for no query or an empty key; Digest appears by
// name only, never with its value.
TEST(HostAccessLogTest, LinesCarryZonedTimeAndOnlyTheCommand) {
  InstallCopy install;
  const char kTime[] = "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}";
  const AccessCase cases[] = {
      {"", "/bin/qnpull?echo&Digest=0123456789abcdef",
       "\\+09:00 127\\.0\\.0\\.1 GET /bin/qnpull echo - 200"},
      {"", "/bin/qnpost?Digest=0123456789abcdef&x",
       "\\+09:00 127\\.0\\.0\\.1 GET /bin/qnpost Digest - 200"},
      {"", "/bin/qnpull?MfcISAPICommand=OpenMail&UserName=hanako&Digest=0123456789abcdef",
       "\\+09:00 127\\.0\\.0\\.1 GET /bin/qnpull OpenMail - 200"},
      {"", "/bin/qnpost?mfcisapicommand=OpenSend",
       "\\+09:00 127\\.0\\.0\\.1 GET /bin/qnpost OpenSend - 200"},
      {"", "/bin/qnshare", "\\+09:00 127\\.0\\.0\\.1 GET /bin/qnshare - - 200"},
      {"", "/bin/qnentry?=0123456789abcdef", "\\+09:00 127\\.0\\.0\\.1 GET /bin/qnentry - - 200"},
      {"", "/_default/_system/htmlform/no.css?echo",
       "\\+09:00 127\\.0\\.0\\.1 GET /_default/_system/htmlform/no.css - - 404"},
      {"TZ=EST5", "/bin/qnpull?echo=1", "-05:00 127\\.0\\.0\\.1 GET /bin/qnpull echo - 200"},
      {"TZ=UTC0", "/bin/qnpull?echo", "\\+00:00 127\\.0\\.0\\.1 GET /bin/qnpull echo - 200"},
  };
  for (const AccessCase& c : cases) {
    SCOPED_TRACE(c.target);
    QnHttpd server;
    std::vector<std::string> env;
    if (*c.env) env.push_back(c.env);
    ASSERT_TRUE(server.Start(install.Path(), EchoModuleDir(), {}, env)) << server.Log();
    const std::string target = c.target;
    Get(server.Port(), target);
    EXPECT_EQ(0, server.Stop());
    const std::string log = server.Log();
    // Lines are looked up by path without the query, since the query is never logged whole.
    const std::string line = AccessLineFor(log, "GET", target.substr(0, target.find('?')));
    EXPECT_TRUE(
        std::regex_match(line, std::regex(std::string(kTime) + c.line + " [0-9]+ [0-9]+ms")))
        << line;
    // The digest's value appears nowhere in the log, not only in its access line.
    EXPECT_EQ(std::string::npos, log.find("0123456789abcdef")) << log;
  }
}

// Output and exit status of qnhttpd run with args, stderr included.
std::pair<std::string, int> RunHost(const std::string& args) {
  std::string out;
  // Stderr is merged into the output, and stdin reads /dev/null, so the host cannot wait for
  // input.
  FILE* pipe = popen((std::string(QN_HTTPD) + " " + args + " 2>&1 </dev/null").c_str(), "r");
  if (!pipe) return {out, -1};
  char buffer[512];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = pclose(pipe);
  // Every run must also be free of sanitizer reports.
  EXPECT_EQ("", SanitizerReport(out));
  // A run ended by a signal gives -1 rather than a status.
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(HostStartTest, VersionAndUnknownOptionsAnswerWithoutServing) {
  // --version answers alone even when --listen is given, and exits 0.
  const auto version = RunHost("--version --listen 127.0.0.1:0");
  EXPECT_EQ(std::string("qnhttpd ") + kProductVersion + "\n", version.first);
  EXPECT_EQ(0, version.second);
  // Last on the line or not, an option nobody knows is named as such.
  for (const char* args : {"--bogus 1", "--listen 127.0.0.1:0 --bogus"}) {
    SCOPED_TRACE(args);
    const auto unknown = RunHost(args);
    EXPECT_NE(std::string::npos, unknown.first.find("unknown option --bogus")) << unknown.first;
    // Even with --bogus last, it is not taken as an option lacking a value; none of these runs
    // starts listening, and each exits 2.
    EXPECT_EQ(std::string::npos, unknown.first.find("wants a value")) << unknown.first;
    EXPECT_EQ(std::string::npos, unknown.first.find("listening")) << unknown.first;
    EXPECT_EQ(2, unknown.second);
  }
  // --listen last, with nothing after it, is named as wanting a value.
  const auto missing = RunHost("--listen");
  EXPECT_NE(std::string::npos, missing.first.find("--listen wants a value")) << missing.first;
}

TEST_F(HostTest, InstallFolderReachesTheModules) {
  StartServer();
  char resolved[PATH_MAX];
  ASSERT_NE(nullptr, realpath(m_install.Path().c_str(), resolved));
  // Modules get the install folder as its resolved real path, converted to CP932.
  EXPECT_EQ(cp932::FromUtf8(resolved), Get(Port(), "/bin/qnentry?target").body);
  EXPECT_EQ(cp932::FromUtf8(resolved), Get(Port(), "/bin/qnshare?target").body);
  m_server.Stop();

  QnHttpd withoutInstall;
  ASSERT_TRUE(withoutInstall.Start("", EchoModuleDir()));
  // Started without an install folder, the module reads "(none)".
  EXPECT_EQ("(none)", Get(withoutInstall.Port(), "/bin/qnpull?target").body);
}

TEST(HostStartTest, RefusesBadOptionsAndMissingModules) {
  InstallCopy install;
  QnHttpd missing;
  // A module folder that holds no modules fails the start, with exit status 1.
  EXPECT_FALSE(missing.Start(install.Path(), install.Path()));
  EXPECT_EQ(1, missing.Stop());
  QnHttpd badOption;
  // A --max-body of 4294967295 is refused as a bad option, with exit status 2.
  EXPECT_FALSE(badOption.Start(install.Path(), EchoModuleDir(), {"--max-body", "4294967295"}));
  EXPECT_EQ(2, badOption.Stop());
  QnHttpd noInstall;
  // A nonexistent install folder is status 1, like missing modules.
  EXPECT_FALSE(noInstall.Start(install.Path() + "/nothing-here", EchoModuleDir()));
  EXPECT_EQ(1, noInstall.Stop());
}

// Sets one key of an ini file of the installation, written as shipped
// (CR LF), keeping the rest.
void SetKey(const InstallCopy& install, const std::string& file, const std::string& key,
            const std::string& value) {
  const std::string path = install.Path() + "/" + file;
  // Keys go to the [Settings] section of the given file.
  ASSERT_TRUE(WriteProfileString(path.c_str(), "Settings", key.c_str(), value.c_str()));
}

TEST(HostStartTest, CheckInstallNamesWhatIsWrongAndSaysSoInItsStatus) {
  const struct {
    const char* what;
    std::function<void(InstallCopy&)> spoil;
    // An empty list means a fit folder, so the check must exit 0.
    std::vector<std::string> found;  // parts of the output; none: a fit folder
  } cases[] = {
      {"as shipped", [](InstallCopy&) {}, {}},
      {"bad values",
       [](InstallCopy& i) {
         SetKey(i, "qnshare.ini", "LoginTimeout", "abc");
         SetKey(i, "qnshare.ini", "DefaultUserLevel", "_nosuch");
         SetKey(i, "_default/_system/userinfo.ini", "RcvProtocol", "IMAP5");
       },
       {"qnshare.ini [Settings] LoginTimeout=abc: not a valid value; the default \"1800\"",
        "qnshare.ini [Settings] DefaultUserLevel=_nosuch",
        "_default/_system/userinfo.ini [Settings] RcvProtocol=IMAP5"}},
      {"a page missing",
       [](InstallCopy& i) { fs::remove(i.Path() + "/_default/_system/htmlform/msg_list.kpx"); },
       {"missing: _default/_system/htmlform/msg_list.kpx"}},
      {"a level without pages",
       [](InstallCopy& i) { fs::create_directories(i.Path() + "/_default/gold"); },
       {"missing: _default/gold/htmlform"}},
      {"empty",
       [](InstallCopy& i) {
         // Every entry goes, leaving the install folder itself empty.
         for (const auto& e : fs::directory_iterator(i.Path())) fs::remove_all(e.path());
       },
       {"missing: qnshare.ini", "missing: _default/_system"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InstallCopy install;
    c.spoil(install);
    const auto checked = RunHost("--check-install " + install.Path());
    // The status is 1 when anything is named, else 0; every expected part must appear in the
    // output.
    EXPECT_EQ(checked.second, c.found.empty() ? 0 : 1) << checked.first;
    for (const std::string& part : c.found) {
      EXPECT_NE(checked.first.find(part), std::string::npos) << part << "\n" << checked.first;
    }
    // --check-install only checks: it never starts listening.
    EXPECT_EQ(checked.first.find("listening"), std::string::npos);
  }
  // A folder that does not exist also gives status 1.
  EXPECT_EQ(RunHost("--check-install /nonexistent/quorvane").second, 1);
}

TEST(HostStartTest, AnEmptyInstallationWarnsAtStartAndAnswersServerErrors) {
  TempFolder empty;
  QnHttpd server;
  // An empty installation still starts: its faults become warnings and 500 answers, not a refusal
  // to serve.
  ASSERT_TRUE(server.Start(empty.Path(), RealModuleDir())) << server.Log();
  const HttpReply page = Get(server.Port(), "/bin/qnshare?GenerateHtml&FileName=login.kpx");
  // No health check could tell a 200 "ERROR!!" from a page.
  EXPECT_EQ(page.status, 500);
  EXPECT_NE(page.body.find("missing: _default/_system/htmlform/"), std::string::npos) << page.body;
  // The error page names what is missing without showing the server's install path.
  EXPECT_EQ(page.body.find(empty.Path()), std::string::npos) << page.body;
  server.Stop();
  // The start-time warnings are in the log, read here after Stop.
  EXPECT_NE(server.Log().find("qnhttpd: warning: missing: qnshare.ini"), std::string::npos)
      << server.Log();
  EXPECT_NE(server.Log().find("qnhttpd: warning: missing: _default/_system"), std::string::npos);
}

}  // namespace
}  // namespace e2e
