// The installation's files over HTTP: only the page folders are public, and
// nothing leads out of them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "tests/e2e/http_harness.h"

namespace e2e {
namespace {

// Each test gets a fresh installation copy, with bob's folder filled as after some use and with
// links pointing out of the page folders. StartServer is kept apart from SetUp so that a test can
// edit the copy, such as qnshare.ini or file ages, before qnhttpd starts.
class StaticFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A user's folder as the system leaves it after some use.
    m_install.Write("users/bob/userinfo.ini", "[Settings]\r\nUserName=bob\r\n");
    m_install.Write("users/bob/access.ini", "[Information]\r\nDigest=secret\r\n");
    m_install.Write("users/bob/mailbox.ini", "[Mailbox]\r\n");
    // These system indexes, caches and settings files are ones the tests below expect a 404 for,
    // with or without cookies.
    m_install.Write("users/bob/inbox/$_mail_$.dat", "index");
    m_install.Write("users/bob/addrbook/book.ADB", "book");
    m_install.Write("users/bob/htmlform/default.css", "body{}");
    m_install.Write("users/bob/htmlform/msg_list.kpx", "<!--%UserName%-->");
    m_install.Write("users/bob/htmlform/form.ini", "[Settings]");
    m_install.Write("users/bob/cache/note.ini", "[x]");
    m_install.Write("users/bob/cache/photo.gif", "GIF89a-photo");
    m_install.Write("users/bob/cache/notes.txt", "plain notes");
    // A later test expects this page to come back only as an attachment under a sandbox policy,
    // never inline.
    m_install.Write("users/bob/cache/page.htm", "<script>alert(1)</script>");
    m_install.Write("users/bob/cache/m1.mbc", "cache");
    m_install.Write("users/bob/cache/m1.dwn", "download");
    m_install.Write("users/bob/cache/$_list_$.dat", "list");
    m_install.Write("_default/_system/htmlform/welcome.kpx", "<!--%USERNAME%-->");
    m_install.Write("_default/_system/htmlform/extra.ini", "[x]");
    m_install.Write("_default/gold/htmlform/gold.css", "gold{}");
    m_install.Write("outside.txt", "outside the page folders");
    // A relative link target resolves from the link's own folder: from _default/_system/htmlform,
    // three '..' reach the installation root, so escape.css leads to outside.txt.
    ASSERT_EQ(0, symlink("../../../outside.txt",
                         (m_install.Path() + "/_default/_system/htmlform/escape.css").c_str()));
    ASSERT_EQ(0, symlink("../../users/bob",
                         (m_install.Path() + "/_default/_system/htmlform/bob").c_str()));
    // An absolute link inside bob's page folder, so /users/bob/htmlform/etc/passwd would name the
    // system's passwd file if links out of the tree were followed.
    ASSERT_EQ(0, symlink("/etc", (m_install.Path() + "/users/bob/htmlform/etc").c_str()));
    // same.css points at default.css in its own folder, and it is the one link the tests expect to
    // be followed.
    ASSERT_EQ(0, symlink("default.css",
                         (m_install.Path() + "/_default/_system/htmlform/same.css").c_str()));
  }
  // An ASSERT inside a helper ends only the helper: a test calling it goes on, and its requests
  // then fail on their own.
  void StartServer() {
    ASSERT_TRUE(m_server.Start(m_install.Path(), EchoModuleDir())) << m_server.Log();
  }
  uint16_t Port() const { return m_server.Port(); }

  InstallCopy m_install;
  QnHttpd m_server;
};

TEST_F(StaticFilesTest, PageFilesAreServedWithTheirType) {
  StartServer();
  // Each case pairs a request path with the file whose bytes must come back and the type expected
  // from its extension.
  struct {
    const char* path;
    const char* file;
    const char* type;
  } cases[] = {
      {"/_default/_system/htmlform/default.css", "_default/_system/htmlform/default.css",
       "text/css"},
      {"/_default/_system/htmlform/images/spacer.gif",
       "_default/_system/htmlform/images/spacer.gif", "image/gif"},
      {"/_default/_system/htmlform/images/mail.png", "_default/_system/htmlform/images/mail.png",
       "image/png"},
      {"/_default/gold/htmlform/gold.css", "_default/gold/htmlform/gold.css", "text/css"},
      // Names were made where case does not count.
      {"/_DEFAULT/_System/HtmlForm/Default.CSS", "_default/_system/htmlform/default.css",
       "text/css"},
      // A link that stays inside its folder is followed.
      {"/_default/_system/htmlform/same.css", "_default/_system/htmlform/default.css", "text/css"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    HttpReply r = Get(Port(), c.path);
    EXPECT_EQ(200, r.status);
    EXPECT_EQ(c.type, r.Header("Content-Type"));
    EXPECT_EQ(m_install.Read(c.file), r.body);
    EXPECT_EQ("nosniff", r.Header("X-Content-Type-Options"));
    EXPECT_EQ("", r.Header("Content-Disposition"));
    // Style sheets and images are cached as usual.
    EXPECT_EQ("", r.Header("Cache-Control"));
  }
  // A HEAD reply must carry the length that a GET would send, taken here from the file on disk.
  HttpReply head = Head(Port(), "/_default/_system/htmlform/default.css");
  EXPECT_EQ(200, head.status);
  EXPECT_EQ(std::to_string(m_install.Read("_default/_system/htmlform/default.css").size()),
            head.Header("Content-Length"));
}

// An answer kept from an earlier request goes out only while the name still
// leads, as spelled and without a link, to that file unchanged.
TEST_F(StaticFilesTest, KeptAnswersFollowTheFile) {
  const std::string folder = m_install.Path() + "/_default/_system/htmlform/";
  // change is a plain function pointer: the lambdas capture nothing, so they convert to it, and
  // each one gets the kept file's full path and its folder.
  struct Case {
    const char* name;
    void (*change)(const std::string& file, const std::string& folder);
    int status;
    const char* body;
  } cases[] = {
      {"rewritten in place, same size",
       [](const std::string& file, const std::string&) {
         // Mode r+ overwrites the first bytes in place: 'NEW{}' and 'old{}' are both 5 bytes, so
         // the size stays the same and only the content differs.
         FILE* f = fopen(file.c_str(), "r+");
         ASSERT_TRUE(f);
         fputs("NEW{}", f);
         fclose(f);
       },
       200, "NEW{}"},
      {"replaced by rename",
       [](const std::string& file, const std::string& folder) {
         // The new content is written to a temporary in the same folder, so that rename puts a
         // different file under the old name in one step.
         FILE* f = fopen((folder + "next.tmp").c_str(), "w");
         ASSERT_TRUE(f);
         fputs("renamed{}", f);
         fclose(f);
         ASSERT_EQ(0, rename((folder + "next.tmp").c_str(), file.c_str()));
       },
       200, "renamed{}"},
      {"removed", [](const std::string& file, const std::string&) { unlink(file.c_str()); }, 404,
       "404 Not Found\n"},
      {"replaced by a link out of the tree",
       [](const std::string& file, const std::string&) {
         // The name stays but becomes a link: like escape.css, ../../../outside.txt reaches the
         // installation root's outside.txt.
         unlink(file.c_str());
         ASSERT_EQ(0, symlink("../../../outside.txt", file.c_str()));
       },
       404, "404 Not Found\n"},
  };
  // One file per case, kept0.css to kept3.css, and each starts as old{}.
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    m_install.Write("_default/_system/htmlform/kept" + std::to_string(i) + ".css", "old{}");
  // Files changed within the last moment are not kept: these must be older.
  usleep(1200 * 1000);
  // The server starts only after the wait, when the files are already old enough to be kept.
  StartServer();
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string path = "/_default/_system/htmlform/kept" + std::to_string(i) + ".css";
    // Two reads before the change give the server a kept answer; the read after the change shows
    // whether that answer still follows the file.
    for (int round = 0; round < 2; ++round) EXPECT_EQ("old{}", Get(Port(), path).body);
    c.change(folder + "kept" + std::to_string(i) + ".css", folder);
    HttpReply r = Get(Port(), path);
    EXPECT_EQ(c.status, r.status);
    EXPECT_EQ(c.body, r.body);
  }
}

TEST_F(StaticFilesTest, EverythingElseIsRefused) {
  StartServer();
  // Templates, settings, data outside htmlform, links leaving their folder, folders themselves,
  // dot-files and a page file that does not exist must all be refused.
  const char* const refused[] = {
      "/users/bob/access.ini",
      "/users/bob/userinfo.ini",
      "/users/bob/mailbox.ini",
      "/users/bob/inbox/$_mail_$.dat",
      "/users/bob/addrbook/book.ADB",
      "/_default/_system/userinfo.ini",
      "/_default/_system/mailbox.ini",
      "/_default/_system/htmlform/welcome.kpx",
      "/_default/_system/htmlform/WELCOME.KPX",
      "/_default/_system/htmlform/extra.ini",
      "/qnshare.ini",
      "/outside.txt",
      "/_default/_system/htmlform/escape.css",      // symlink out of the folder
      "/_default/_system/htmlform/bob/access.ini",  // symlink to another folder
      "/users/bob/htmlform/etc/passwd",             // symlink out of the tree
      "/_default/_system/htmlform/images",          // a folder
      "/_default/_system/htmlform/images/",         // a folder
      "/_default/_system/htmlform/",
      "/users/bob/cache/photo.gif",        // cookies on, no session yet
      "/users/bob/htmlform/default.css",   // the same for the user's page files
      "/users/bob/htmlform/msg_list.kpx",  // templates and settings from anywhere
      "/users/bob/htmlform/MSG_LIST.Kpx",
      "/users/bob/htmlform/form.ini",
      "/users/.keep",
      "/_default/_system/template/.keep",
      "/users/bob/htmlform/.hidden",
      "/_default/_system/htmlform/nothing.css",
  };
  // Every refusal gets the same status and body, so a reply does not tell a hidden file from a
  // missing one.
  for (const char* path : refused) {
    SCOPED_TRACE(path);
    HttpReply r = Get(Port(), path);
    EXPECT_EQ(404, r.status);
    EXPECT_EQ("404 Not Found\n", r.body);
  }
}

TEST_F(StaticFilesTest, DotSegmentsNeverReachTheDisk) {
  StartServer();
  for (const char* path :
       {"/_default/_system/htmlform/../userinfo.ini", "/users/bob/htmlform/../access.ini",
        "/users/bob/./access.ini", "/_default/_system/htmlform/%2E%2E/userinfo.ini"}) {
    SCOPED_TRACE(path);
    // The request is written by hand and sent byte for byte, so no client step can remove '.' or
    // '..' first; %2E%2E checks that percent-decoding does not bring them back.
    HttpReply r = SendRaw(
        Port(), std::string("GET ") + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    // The reply is 400, not 404, and its body must not echo the [Settings] of the userinfo.ini one
    // level up.
    EXPECT_EQ(400, r.status);
    EXPECT_EQ(std::string::npos, r.body.find("Settings"));
  }
}

TEST_F(StaticFilesTest, WithoutCookiesUserFilesAreServedWithoutSession) {
  std::string ini = m_install.Read("qnshare.ini");
  // 14 is the length of UseCookie=TRUE. The copied qnshare.ini must contain it, or find returns
  // npos and replace throws std::out_of_range.
  ini.replace(ini.find("UseCookie=TRUE"), 14, "UseCookie=false");
  m_install.Write("qnshare.ini", ini);
  StartServer();

  // With cookies off, bob's cache image is served without a session, though
  // EverythingElseIsRefused expects a 404 for it when cookies are on.
  HttpReply image = Get(Port(), "/users/bob/cache/photo.gif");
  EXPECT_EQ(200, image.status);
  EXPECT_EQ("GIF89a-photo", image.body);
  EXPECT_EQ("image/gif", image.Header("Content-Type"));
  EXPECT_EQ("", image.Header("Content-Disposition"));
  // Parts of mail stay in no browser cache, to be shown after a logout.
  EXPECT_EQ("no-store", image.Header("Cache-Control"));

  // Cache files that are not images must be saved rather than shown: no-store, an attachment
  // disposition and a sandbox policy.
  for (const char* other : {"/users/bob/cache/notes.txt", "/users/bob/cache/page.htm"}) {
    SCOPED_TRACE(other);
    HttpReply r = Get(Port(), other);
    EXPECT_EQ(200, r.status);
    EXPECT_EQ("no-store", r.Header("Cache-Control"));
    // Saved, under the file's own name.
    const std::string name = std::string(other).substr(std::string(other).rfind('/') + 1);
    EXPECT_EQ("attachment; filename=\"" + name + "\"; filename*=UTF-8''" + name,
              r.Header("Content-Disposition"));
    EXPECT_EQ("sandbox", r.Header("Content-Security-Policy"));
  }
  // The user's own page files keep the usual caching, like the shared page folders.
  HttpReply form = Get(Port(), "/users/bob/htmlform/default.css");
  EXPECT_EQ(200, form.status);
  EXPECT_EQ("body{}", form.body);
  EXPECT_EQ("", form.Header("Cache-Control"));

  // These must still return 404 without cookies: the system's caches, indexes, settings and
  // templates, also when '$' comes percent-encoded as %24.
  for (const char* kept :
       {"/users/bob/cache/m1.mbc", "/users/bob/cache/m1.dwn", "/users/bob/cache/$_list_$.dat",
        "/users/bob/cache/%24_list_%24.dat", "/users/bob/access.ini", "/users/bob/cache/note.ini",
        "/users/bob/htmlform/msg_list.kpx", "/users/bob/htmlform/form.ini"}) {
    SCOPED_TRACE(kept);
    EXPECT_EQ(404, Get(Port(), kept).status);
  }
}

}  // namespace
}  // namespace e2e
