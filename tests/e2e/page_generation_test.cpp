// Page generation through qnhttpd and QNSHARE over the default installation:
// the login page, its links, and the error pages of refused requests.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/http_harness.h"

namespace e2e {
namespace {

// Each message is swapped for a short code so a test can tell which error a page shows; the "<%1>"
// of E_INVALIDPARAMETER lets RefusedRequestsShowTheErrorTemplate check that the text comes out
// escaped as "&lt;%1&gt;".
const char kMessages[] =
    "[Messages]\r\nE_INVALIDPARAMETER=code16 <%1>\r\nE_NOFILE=code17\r\nE_NOLOGIN=code25\r\n";

class GenerateHtmlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_install.Write("message.ini", kMessages);
    // A menu.kpx both at the top of the form folder and in sub/, so
    // FolderPartsOfFileNameAreDropped can tell which of the two was read.
    m_install.Write("_default/_system/htmlform/menu.kpx", "top menu <!--%ProductName%-->");
    m_install.Write("_default/_system/htmlform/sub/menu.kpx", "sub-folder menu");
    // Echoes the user's values and the handed-on ones between bars, so a test sees exactly which
    // of them reach a page.
    m_install.Write("_default/_system/htmlform/show.kpx",
                    "[<!--%UserName%-->|<!--%LoginName%-->|<!--%Mailbox_Name%-->|"
                    "<!--%MailToAddress%-->|<!--%CurrentURL%-->]");
    // "taro" and "acct" are the strings RefusedRequestsShowTheErrorTemplate checks never appear on
    // a refused page.
    m_install.Write("users/taro/userinfo.ini", "[Settings]\r\nUserName=acct\r\n");
    ASSERT_TRUE(m_server.Start(m_install.Path(), RealModuleDir())) << m_server.Log();
  }
  // The query is appended straight after the command name, so each caller's query starts with "&".
  HttpReply Generate(const std::string& query) {
    return Get(m_server.Port(), "/bin/qnshare?GenerateHtml" + query);
  }

  InstallCopy m_install;
  QnHttpd m_server;
};

// The values of every href="..." and src="..." in a page.
std::vector<std::string> Links(const std::string& body) {
  // Every href value is listed first, then every src value, not in page order; a value without a
  // closing quote runs to the end of the body, since npos - start is a huge count for substr.
  std::vector<std::string> links;
  for (const char* attribute : {"href=\"", "src=\""}) {
    for (size_t at = body.find(attribute); at != std::string::npos;
         at = body.find(attribute, at + 1)) {
      size_t start = at + std::string(attribute).size();
      links.push_back(body.substr(start, body.find('"', start) - start));
    }
  }
  return links;
}

TEST_F(GenerateHtmlTest, LoginPage) {
  HttpReply r = Generate("&FileName=login.kpx");
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.Header("Content-Type"), "text/html; charset=Shift_JIS");
  EXPECT_NE(r.body.find("charset=Shift_JIS\">"), std::string::npos);
  EXPECT_NE(r.body.find("<FORM method=\"POST\" action=\"qnentry?Login\">"), std::string::npos);
  EXPECT_NE(r.body.find("name=\"txUserName\""), std::string::npos);
  EXPECT_NE(r.body.find("type=\"password\" id=\"txPassword\" name=\"txPassword\""),
            std::string::npos);
  EXPECT_NE(r.body.find("Quorvane"), std::string::npos);
  // No "<!--" left means every template field was replaced.
  EXPECT_EQ(r.body.find("<!--"), std::string::npos);
  // The first CR sits just before the first LF, so lines end in CRLF.
  EXPECT_EQ(r.body.find("\r\n"), r.body.find('\n') - 1);
  // "/" leads there too.
  HttpReply root = Get(m_server.Port(), "/");
  // Any 3xx redirect is accepted, not one particular code.
  EXPECT_EQ(root.status / 100, 3);
  EXPECT_EQ(Get(m_server.Port(), root.Header("Location")).body, r.body);
}

// The page links that DEFAULTURL and CURRENTURL make lead, seen from
// /bin/qnshare, to files the server gives out.
TEST_F(GenerateHtmlTest, FormFolderLinksResolve) {
  for (const char* page : {"login.kpx", "error.kpx"}) {
    HttpReply r = Generate(std::string("&FileName=") + page);
    std::vector<std::string> links = Links(r.body);
    ASSERT_GE(links.size(), 2u) << page;
    for (const std::string& link : links) {
      // rfind with position 0 only matches at the start, so this checks the link begins with the
      // prefix.
      ASSERT_EQ(link.rfind("../_default/_system/htmlform/", 0), 0u) << link;
      // Links are relative to /bin/qnshare; dropping the leading ".." turns
      // "../_default/_system/htmlform/x" into "/_default/_system/htmlform/x".
      HttpReply file = Get(m_server.Port(), link.substr(2));
      EXPECT_EQ(file.status, 200) << link;
      EXPECT_FALSE(file.body.empty()) << link;
    }
  }
}

// A page without an icon of its own makes the browser ask for /favicon.ico,
// which no installation serves: every shipped page names the form folder's.
TEST_F(GenerateHtmlTest, EveryShippedPageNamesAnIconTheServerGivesOut) {
  // The shipped folder, not the copy this fixture adds its own pages to.
  const std::string forms = std::string(QN_INSTALL_SOURCE) + "/_default/_system/htmlform";
  const std::string icon =
      "<LINK rel=\"icon\" type=\"image/png\" "
      "href=\"../_default/_system/htmlform/images/mail.png\">";
  size_t pages = 0;
  for (const auto& entry : std::filesystem::directory_iterator(forms)) {
    const std::string name = entry.path().filename().string();
    // Only .kpx files are pages; anything else in the folder is skipped.
    if (entry.path().extension() != ".kpx") continue;
    ++pages;
    HttpReply r = Generate("&FileName=" + name);
    EXPECT_NE(r.body.find(icon), std::string::npos) << name;
  }
  // A lower bound on the count keeps the loop from passing with nothing checked if the folder is
  // empty or moved.
  EXPECT_GE(pages, 18u);
  HttpReply file = Get(m_server.Port(), "/_default/_system/htmlform/images/mail.png");
  EXPECT_EQ(file.status, 200);
  EXPECT_EQ(file.Header("Content-Type"), "image/png");
}

TEST_F(GenerateHtmlTest, FolderPartsOfFileNameAreDropped) {
  // "sub%2Fmenu.kpx" decodes to "sub/menu.kpx"; with its folder part dropped it reads the top
  // menu, and the page gains a trailing CRLF.
  EXPECT_EQ(Generate("&FileName=sub%2Fmenu.kpx").body, "top menu Quorvane\r\n");
  EXPECT_EQ(Generate("&FileName=..%2F..%2F..%2Fmessage.ini").body,
            Generate("&FileName=message.ini").body);
}

TEST_F(GenerateHtmlTest, RefusedRequestsShowTheErrorTemplate) {
  const struct {
    const char* query;
    const char* text;
  } cases[] = {
      {"&UserLevel=..&FileName=menu.kpx", "code16 &lt;%1&gt;"},
      {"&UserLevel=a%2Fb&FileName=menu.kpx", "code16"},
      {"", "code16"},
      {"&FileName=~", "code16"},
      // A user who is not logged in: no value of the user reaches the page.
      {"&UserName=taro&FileName=show.kpx", "code25"},
  };
  for (const auto& c : cases) {
    HttpReply r = Generate(c.query);
    // A refused request still answers 200, with the error template as its body.
    EXPECT_EQ(r.status, 200) << c.query;
    EXPECT_NE(r.body.find(std::string("<P class=\"error\">") + c.text), std::string::npos)
        << c.query << "\n"
        << r.body;
    EXPECT_EQ(r.body.find("taro"), std::string::npos) << c.query;
    EXPECT_EQ(r.body.find("acct"), std::string::npos) << c.query;
  }
}

// Each query names a missing template or points FileName or Error at an ini file outside the form
// folder; every one must give the bare page carrying E_NOFILE's code and none of those files'
// contents.
TEST_F(GenerateHtmlTest, TemplatesThatCannotBeReadGiveTheBareErrorPage) {
  for (const char* query : {"&FileName=missing.kpx", "&Error=..%2F..%2F..%2Fqnshare.ini",
                            "&UserLevel=..&Error=..%2F..%2Fuserinfo.ini",
                            "&Error=..%2Fhtmlform%2F..%2F..%2F..%2Fmessage.ini", "&FileName=.."}) {
    HttpReply r = Generate(query);
    EXPECT_NE(r.body.find("ERROR!!<BR>\r\ncode17<BR>"), std::string::npos) << query << r.body;
    EXPECT_EQ(r.body.find("[Settings]"), std::string::npos) << query;
    EXPECT_EQ(r.body.find("[Messages]"), std::string::npos) << query;
  }
}

TEST_F(GenerateHtmlTest, HandedOnValuesAreEscaped) {
  HttpReply r = Generate("&FileName=show.kpx&Mailbox=%3Cb%3E&ToAddress=%22'%26");
  // No user is logged in, so UserName and LoginName are empty; "<b>" and "\"'&" come back as
  // entities, and CurrentURL is the form folder seen from /bin.
  EXPECT_EQ(r.body, "[||&lt;b&gt;|&quot;&#39;&amp;|../_default/_system/htmlform]\r\n");
}

}  // namespace
}  // namespace e2e
