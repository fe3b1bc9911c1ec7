// qnhttpd refuses a module POST sent by a page of another site (login CSRF):
// the module is never called; same-site and header-less posts go through.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/http_harness.h"

namespace e2e {
namespace {

struct CrossSiteCase {
  const char* method;
  const char* host;     // the Host header
  const char* headers;  // extra header lines
  int status;
};

TEST(CrossSitePostTest, ModulePostsFromAnotherSiteNeverReachTheModule) {
  InstallCopy install;
  QnHttpd server;
  ASSERT_TRUE(server.Start(install.Path(), EchoModuleDir())) << server.Log();
  const CrossSiteCase cases[] = {
      {"POST", "mail.example", "", 200},
      {"POST", "mail.example", "Origin: http://mail.example\r\n", 200},
      {"POST", "Mail.Example:8080", "Origin: HTTP://mail.example:8080\r\n", 200},
      {"POST", "mail.example:443", "Origin: https://mail.example\r\n", 200},
      {"POST", "mail.example", "Origin: http://mail.example\r\nSec-Fetch-Site: cross-site\r\n",
       200},
      {"POST", "mail.example", "Sec-Fetch-Site: same-origin\r\n", 200},
      {"POST", "mail.example", "Sec-Fetch-Site: none\r\n", 200},
      {"POST", "mail.example", "Origin: http://evil.example\r\n", 403},
      {"POST", "mail.example", "Origin: null\r\n", 403},
      // Under our no-referrer policy a browser's own form posts "null".
      {"POST", "mail.example", "Origin: null\r\nSec-Fetch-Site: same-origin\r\n", 200},
      {"POST", "mail.example", "Origin: null\r\nSec-Fetch-Site: same-site\r\n", 403},
      {"POST", "mail.example", "Origin: null\r\nSec-Fetch-Site: cross-site\r\n", 403},
      {"POST", "mail.example", "Origin: \r\n", 403},
      {"POST", "mail.example:8080", "Origin: http://mail.example:8081\r\n", 403},
      {"POST", "mail.example", "Origin: http://mail.example.evil.example\r\n", 403},
      {"POST", "mail.example", "Sec-Fetch-Site: cross-site\r\n", 403},
      {"POST", "mail.example", "Sec-Fetch-Site: Cross-Site\r\n", 403},
      // Only posts change anything: a link from elsewhere still opens a page.
      {"GET", "mail.example", "Origin: http://evil.example\r\nSec-Fetch-Site: cross-site\r\n", 200},
  };
  for (const CrossSiteCase& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.host + " " + c.headers);
    HttpReply r =
        SendRaw(server.Port(),
                std::string(c.method) + " /bin/qnentry?echo HTTP/1.1\r\nHost: " + c.host +
                    "\r\nConnection: close\r\nContent-Length: 3\r\n" + c.headers + "\r\nabc");
    EXPECT_EQ(c.status, r.status);
    EXPECT_EQ(c.status == 200, r.body.find("name=qnentry") != std::string::npos) << r.body;
    if (c.status == 403) EXPECT_EQ("text/plain; charset=us-ascii", r.Header("Content-Type"));
  }
  server.Stop();
  // Refusals are logged like any answer.
  EXPECT_NE(std::string::npos, server.Log().find(" POST /bin/qnentry echo - 403 ")) << server.Log();
}

}  // namespace
}  // namespace e2e
