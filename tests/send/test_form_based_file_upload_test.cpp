// The diagnostic upload page: it shows a posted form, escaped, and only to
// the logged-in user who posted it.
#include <gtest/gtest.h>

#include <string>

#include "tests/send/form_data_builder.h"
#include "tests/send/send_fixture.h"

namespace {

using UploadEchoTest = SendFixture;

// The page's title; the expected body below must match the whole page byte for byte.
const char kTitle[] = "Web Server Extension (SEND) DLL for Quorvane";

// A null userName leaves the UserName field out. The file's 12 bytes are "shown", a NUL and
// "hidden", so the form holds a NUL partway through.
FormDataBuilder EchoedForm(const char* userName) {
  FormDataBuilder form;
  if (userName) form.Field("UserName", userName);
  form.Field("Digest", "---")
      .Field("note", "<b>bold</b> & \"q\"")
      .File("a.bin", std::string("shown\0hidden", 12));
  return form;
}

TEST_F(UploadEchoTest, ShowsTheFormEscapedUpToItsFirstNul) {
  const FormDataBuilder form = EchoedForm("alice");
  const std::string body = form.Body();
  // The content type gets an extra parameter with quotes and angle brackets, so the echoed type
  // line must come back escaped as well.
  ModuleResponse r = PostBody("TestFormBasedFileUpload", body, form.ContentType() + "; x=\"<i>\"");
  // The page shows the body only up to its first NUL, so the text ends at the file's "shown" and
  // "hidden" never appears.
  const std::string shown = body.substr(0, body.find('\0'));
  std::string escaped;
  for (char c : shown) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  EXPECT_EQ(r.statusLine, "200 OK");
  EXPECT_EQ(r.body, std::string("<html><head><title>") + kTitle + "</title></head><body>" +
                        "multipart/form-data; boundary=" + form.Boundary() +
                        "; x=&quot;&lt;i&gt;&quot;<BR>\r\n<PRE>\r\n" + escaped +
                        "</PRE>\r\n</body></html>");
  EXPECT_NE(r.body.find("&lt;b&gt;bold&lt;/b&gt; &amp; &quot;q&quot;"), std::string::npos);
  EXPECT_EQ(MailLogins(), 0);
}

TEST_F(UploadEchoTest, RefusesARequestWithoutItsUsersSession) {
  // Only the first two cases check a code: a wrong cookie digest for alice gives code24, and a
  // form with no UserName gives code16. For the other names, any error page will do.
  const struct {
    const char* user;    // the UserName field, null for none
    const char* digest;  // the cookie's, "" for alice's
    const char* code;    // the error page's code text
  } cases[] = {
      {"alice", "0123456789abcdef0123456789abcdef", "code24"},
      {nullptr, "", "code16"},
      {"bob", "", nullptr},
      {"..\\x", "", nullptr},
  };
  for (const auto& c : cases) {
    const FormDataBuilder form = EchoedForm(c.user);
    ModuleResponse r =
        PostBody("TestFormBasedFileUpload", form.Body(), form.ContentType(), c.digest);
    EXPECT_NE(r.body.find("ERROR!!"), std::string::npos) << r.body;
    if (c.code) {
      EXPECT_NE(r.body.find(c.code), std::string::npos) << r.body;
    }
    // On every refusal, none of the form's text appears and no PRE block is sent.
    EXPECT_EQ(r.body.find("bold"), std::string::npos) << r.body;
    EXPECT_EQ(r.body.find("<PRE>"), std::string::npos) << r.body;
  }
}

}  // namespace
