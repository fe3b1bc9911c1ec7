// Mail templates: the lists of the three template folders and one template
// loaded into the page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/web/page_fixture.h"

namespace {

const char kListRows[] =
    "<!--%Template_Type%-->\r\n"
    "<!--%REPEAT_SYSTEMTEMPLATE%-->\r\n"
    "<!--%Template_Type%-->|<!--%Template_FileName%-->|<!--%Template_Description%-->\r\n"
    "<!--%REPEATDONE_%-->\r\n"
    "<!--%Template_Type%-->|<!--%Template_FileName%-->\r\n";

const char kTemplateRows[] =
    "<!--%Template_To%-->|<!--%Template_Cc%-->|<!--%Template_Subject%-->|"
    "<!--%Template_Message%-->";

class MailTemplateTest : public PageFixture {
 protected:
  void Template(const std::string& folder, const std::string& name, const std::string& bytes) {
    m_install.Write(folder + "/template/" + name, bytes);
  }
  void Link(const std::string& target, const std::string& name) {
    ASSERT_EQ(symlink(target.c_str(), m_install.Join(name).c_str()), 0);
  }
  // Renders a template of the page's own level.
  std::string RenderAtLevel(const std::string& level, const char* bytes) {
    Form(level, "page.kpx", bytes);
    CStringPageOutput output;
    EXPECT_TRUE(m_page.Render("page.kpx", output));
    return output.GetText();
  }
  std::string Loaded(int type, const char* name) {
    m_page.LoadMessageTemplate(type, name);
    return Expand(kTemplateRows);
  }
};

TEST_F(MailTemplateTest, ListHoldsTitledTextTemplates) {
  const std::string system = "_default/_system";
  // The longest first line a text file can have: the binary test finds
  // no line break in a longer one.
  const std::string longTitle(1023 - 10, 'x');
  Template(system, "b.kmx", "X-Title: <Second> & more\r\nTo: a@x\r\n\r\nbody\r\n");
  Template(system, "a.KMX", "x-title:  " + longTitle + "\r\nTo: a@x\r\n");
  Template(system, "g.kmx", "X-Title");
  Template(system, "h.kmx", "X-TitleZ\tTabbed\n");
  // Left out: no X-Title first line, hidden, a folder, another extension,
  // binary, a link.
  Template(system, "c.kmx", "To: x@y\r\nX-Title: late\r\n");
  Template(system, "e.kmx", "\r\nX-Title: late\r\n");
  Template(system, ".hidden.kmx", "X-Title: hidden\r\n");
  Template(system, "dir.kmx/f.kmx", "X-Title: folder\r\n");
  Template(system, "d.txt", "X-Title: text\r\n");
  Template(system, "d.kmx.bak", "X-Title: backup\r\n");
  Template(system, "bin.kmx", std::string("X-Title: binary\r\n\0\0\0\x01\x02", 22));
  Template(system, "long.kmx", "X-Title: " + std::string(2000, 'y') + "\r\n");
  m_install.Write("outside.kmx", "X-Title: outside\r\n");
  Link(m_install.Join("outside.kmx"), system + "/template/link.kmx");
  EXPECT_EQ(RenderText(kListRows),
            "-1\r\n"
            "0|a.KMX|" +
                longTitle +
                "\r\n"
                "0|b.kmx|&lt;Second&gt; &amp; more\r\n"
                "0|g.kmx|\r\n"
                "0|h.kmx|Tabbed\r\n"
                "-1|\r\n");
}

TEST_F(MailTemplateTest, EachListReadsItsOwnFolder) {
  Template("_default/_system", "s.kmx", "X-Title: system\r\n");
  Template("_default/gold", "l.kmx", "X-Title: level\r\n");
  Template("users/taro", "u.kmx", "X-Title: user\r\n");
  m_page.SetLevel("gold");
  m_page.SetUserName("taro");
  const char* rows =
      "<!--%REPEAT_SYSTEMTEMPLATE%-->\r\n<!--%Template_Type%--><!--%Template_FileName%-->\r\n"
      "<!--%REPEATDONE_%-->\r\n"
      "<!--%REPEAT_LEVELTEMPLATE%-->\r\n<!--%Template_Type%--><!--%Template_FileName%-->\r\n"
      "<!--%REPEATDONE_%-->\r\n"
      "<!--%REPEAT_USERTEMPLATE%-->\r\n<!--%Template_Type%--><!--%Template_FileName%-->\r\n"
      "<!--%REPEATDONE_%-->\r\n";
  EXPECT_EQ(RenderAtLevel("gold", rows), "0s.kmx\r\n1l.kmx\r\n2u.kmx\r\n");
  // A missing folder, and a name that cannot be a folder, list nothing.
  m_page.SetLevel("silver");
  m_page.SetUserName("..");
  EXPECT_EQ(RenderAtLevel("silver", rows), "0s.kmx\r\n");
  m_page.SetInformation(nullptr);
  EXPECT_EQ(Expand("<!--%Template_Type%-->"), "-1");
}

TEST_F(MailTemplateTest, LoadedTemplateFillsTheForm) {
  Template("_default/_system", "t.kmx",
           "X-Title: greeting\r\nTo: a@x, <b>@y\r\nCc: c@z\r\nSubject: Hello & <you>\r\n\r\n"
           "Dear <name>,\r\n\r\nbye\r\n");
  EXPECT_EQ(Loaded(0, "t.kmx"),
            "a@x, &lt;b&gt;@y|c@z|Hello &amp; &lt;you&gt;|Dear &lt;name&gt;,\r\n\r\nbye\r\n");
  // Each type has its folder; another type, or a failed load, leaves none.
  Template("_default/gold", "t.kmx", "Subject: level\r\n\r\n");
  Template("users/taro", "t.kmx", "Subject: user\r\n\r\n");
  m_page.SetLevel("gold");
  m_page.SetUserName("taro");
  EXPECT_EQ(Loaded(1, "t.kmx"), "||level|");
  EXPECT_EQ(Loaded(2, "t.kmx"), "||user|");
  EXPECT_EQ(Loaded(3, "t.kmx"), "|||");
  EXPECT_EQ(Loaded(2, "t.kmx"), "||user|");
  EXPECT_EQ(Loaded(2, "missing.kmx"), "|||");
}

// The name comes from the request: only its last component, read by
// characters, names a file, and only one inside the chosen folder.
TEST_F(MailTemplateTest, TemplateNamesStayInTheirFolder) {
  Template("_default/_system", "x.kmx", "Subject: inside\r\n\r\n");
  m_install.Write("_default/x.kmx", "Subject: parent\r\n\r\n");
  m_install.Write("x.kmx", "Subject: root\r\n\r\n");
  // "表" ends in the byte of '\'.
  Template("_default/_system", "\xe8\xa1\xa8.kmx", "Subject: kanji\r\n\r\n");
  m_install.Write("secret.kmx", "Subject: secret\r\n\r\n");
  Link(m_install.Join("secret.kmx"), "_default/_system/template/link.kmx");
  const struct {
    const char* name;
    const char* subject;
  } cases[] = {
      {"..\\..\\x.kmx", "inside"},
      {"../../x.kmx", "inside"},
      {"sub\\..\\..\\x.kmx", "inside"},
      {"C:x.kmx", "inside"},
      {"\x95\x5c.kmx", "kanji"},
      {"..\\\x95\x5c.kmx", "kanji"},
      {"link.kmx", ""},
      {"..", ""},
      {"x.kmx\\", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    m_page.LoadMessageTemplate(0, c.name);
    EXPECT_EQ(Expand("<!--%Template_Subject%-->"), c.subject) << c.name;
  }
  m_page.LoadMessageTemplate(0, nullptr);
  EXPECT_EQ(m_page.GetMailTemplate(), nullptr);
}

}  // namespace
