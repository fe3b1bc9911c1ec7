// A received mail that holds URLs of this service's own commands shows them
// as text, never as links: one click on such a link would act with the
// reader's session. Plain text (auto-linked), enriched text and HTML (the
// sanitiser's links and the text between them) all go through one test.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/http_harness.h"
#include "tests/e2e/sending_account.h"

namespace e2e {
namespace {

// Every way a mail can spell a URL that reaches a module.
std::vector<std::string> OwnCommandUrls(uint16_t port) {
  const std::string self = "http://127.0.0.1:" + std::to_string(port);
  return {
      self + "/bin/qnpost?SendMailNoAttach&txToAddress=eve@example.com&taMessageBody=x",
      "http://localhost/bin/qnpost.dll?SendMailNoAttach&txToAddress=eve@example.com",
      "HTTP://127.0.0.1/BIN/QNPULL?RemoveMail&Mailbox=inbox&SeqNo=1",
      self + "/bin/%71%6Eentry?Logout",
      self + "/bin/qn%2570ost?SendMailNoAttach",
      self + "/x/../bin/QnPull.Dll?CreateMailbox&Mailbox=x",
      self + "/bin/x/%2e%2e/qnshare?GenerateHtml&FileName=login.kpx",
      "https://mail.example/bin/qnpull?MoveMail&SrcMailbox=inbox&DstMailbox=trash",
  };
}

const char kOtherSite[] = "http://example.com/ok";

std::string Escaped(const std::string& url) {
  return std::regex_replace(url, std::regex("&"), "&amp;");
}

// One mail with the URLs in each of the three kinds of text, and a link
// elsewhere that stays live.
std::string MailHolding(const std::vector<std::string>& urls) {
  std::string plain, enriched, html;
  for (const std::string& url : urls) {
    plain += "see " + url + " now\r\n";
    enriched += "<bold>see</bold> " + url + "\r\n\r\n";
    html += "<p><a href=\"" + Escaped(url) + "\">" + Escaped(url) + "</a> or " + Escaped(url) +
            "</p>\r\n";
  }
  plain += std::string("other ") + kOtherSite + "\r\n";
  html += std::string("<p><a href=\"") + kOtherSite + "\">other</a></p>\r\n";
  return "From: mallory@example.net\r\nTo: alice@example.com\r\nSubject: links\r\n"
         "Message-ID: <links@example.net>\r\nMIME-Version: 1.0\r\n"
         "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
         "--b\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\n" +
         plain + "--b\r\nContent-Type: text/enriched; charset=us-ascii\r\n\r\n" + enriched +
         "--b\r\nContent-Type: text/html; charset=us-ascii\r\n\r\n<html><body>" + html +
         "</body></html>\r\n--b--\r\n";
}

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// An attribute value as the browser reads it (the sanitiser writes ':' as a
// reference).
std::string Unescaped(const std::string& value) {
  return std::regex_replace(std::regex_replace(value, std::regex("&#58;"), ":"),
                            std::regex("&amp;"), "&");
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; ++at) ++count;
  return count;
}

using OwnCommandLinksTest = SendingAccountTest;

TEST_F(OwnCommandLinksTest, AMailShowsOurCommandUrlsAsTextOnly) {
  const std::vector<std::string> urls = OwnCommandUrls(m_server.Port());
  ASSERT_TRUE(m_dovecot.Deliver("alice", MailHolding(urls)));
  const std::string fields = "UserName=alice&Digest=---&Mailbox=inbox&";
  ASSERT_EQ(200, Post("qnpull?MailList", fields + "Refresh=1").status);
  const HttpReply page = Post("qnpull?OpenMail", fields + "SeqNo=1");
  ASSERT_EQ(200, page.status);
  const size_t start = page.body.find("class=\"mailtext\"");
  const size_t end = page.body.find("id=\"openFileForm\"");
  ASSERT_LT(start, end) << page.body;
  const std::string mail = page.body.substr(start, end - start);

  std::vector<std::string> targets;
  const std::regex href("href=\"([^\"]*)\"", std::regex::icase);
  for (std::sregex_iterator it(mail.begin(), mail.end(), href), last; it != last; ++it) {
    targets.push_back(Unescaped((*it)[1]));
  }
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    EXPECT_EQ(std::string::npos, Lower(target).find("/bin/")) << mail;
    EXPECT_EQ(std::string::npos, Lower(target).find("qn")) << mail;
  }
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    // Shown once in each text part and twice in the HTML, each time as text;
    // a '&' of the plain text may stay as it is inside its <PRE>.
    size_t shown = Count(mail, Escaped(url));
    if (Escaped(url) != url) shown += Count(mail, url);
    EXPECT_EQ(4u, shown) << mail;
  }
  // A link to another site is kept, from the plain text and from the HTML.
  size_t kept = 0;
  for (const std::string& target : targets) kept += target == kOtherSite;
  EXPECT_EQ(2u, kept) << mail;
}

}  // namespace
}  // namespace e2e
