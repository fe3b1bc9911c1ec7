/*
 * Tests that Render finds a template only inside the current level's htmlform folder. Every name
 * that leaves the folder, names a folder, is missing, links outside or is too long fails with
 * E_NOFILE and writes nothing. A level that is not a plain folder name finds no template at all.
 */
#include "web/template_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "base/result_codes.h"
#include "tests/web/page_fixture.h"

namespace {

class TemplatePathTest : public PageFixture {
 protected:
  // htmlform2 is a sibling whose path begins with the form folder's path, yet a name that reaches
  // it must still fail.
  void SetUp() override {
    PageFixture::SetUp();
    Form("_system", "ok.kpx", "ok");
    Form("_system", "sub/menu.kpx", "menu");
    m_install.Write("_default/_system/htmlform2/x.kpx", "sibling");
    m_install.Write("_default/_system/userinfo.ini", "[Settings]\r\n");
    m_install.Write("secret.txt", "secret");
  }

  // The text rendered for a name, or "FAILED" with nothing written.
  std::string Try(const char* name) {
    CStringPageOutput output;
    if (m_page.Render(name, output)) return output.GetText();
    EXPECT_EQ(m_page.GetErrorCode(), E_NOFILE) << name;
    EXPECT_EQ(output.GetText(), "") << name;
    return "FAILED";
  }
};

TEST_F(TemplatePathTest, NamesMustStayInsideTheFormFolder) {
  // Present, but its path is longer than a template path may be.
  std::string deep = std::string(120, 'd') + "/" + std::string(120, 'e') + "/x.kpx";
  // The relative path is 120 + 1 + 120 + 6 = 247 characters long.
  Form("_system", deep, "deep");
  ASSERT_EQ(symlink(m_install.Join("secret.txt").c_str(),
                    m_install.Join("_default/_system/htmlform/link.kpx").c_str()),
            0);
  // The link is relative and its target stays inside the folder, so following it is allowed.
  ASSERT_EQ(symlink("sub/menu.kpx", m_install.Join("_default/_system/htmlform/inner.kpx").c_str()),
            0);
  const struct {
    std::string name;
    const char* text;
  } cases[] = {
      {"ok.kpx", "ok\r\n"},
      {"sub/menu.kpx", "menu\r\n"},
      {"./sub/../ok.kpx", "ok\r\n"},
      {"../userinfo.ini", "FAILED"},
      {"../htmlform2/x.kpx", "FAILED"},
      {"..\\..\\..\\secret.txt", "FAILED"},
      {"sub/../../htmlform/../../../secret.txt", "FAILED"},
      // Exact comparison: another spelling of the folder is outside.
      {"../HTMLFORM/ok.kpx", "FAILED"},
      {"/secret.txt", "FAILED"},
      {"..", "FAILED"},
      {".", "FAILED"},
      {"sub", "FAILED"},
      {"", "FAILED"},
      {"missing.kpx", "FAILED"},
      {"link.kpx", "FAILED"},
      {"inner.kpx", "menu\r\n"},  // a link that stays inside the folder
      {deep, "FAILED"},
  };
  // "..", "." and "sub" all name folders, not files, so each of them fails.
  for (const auto& c : cases) EXPECT_EQ(Try(c.name.c_str()), c.text) << c.name;
}

TEST_F(TemplatePathTest, ALevelThatIsNoFolderNameHasNoTemplates) {
  m_install.Write("_default/htmlform/ok.kpx", "up");
  m_install.Write("x/htmlform/ok.kpx", "out");
  // Each level either climbs out or folds back to a parent folder, including with backslashes, and
  // each must fail although ok.kpx exists where it leads.
  for (const char* level : {"..", "../../x", "_system/..", "a\\..\\.."}) {
    m_page.SetLevel(level);
    EXPECT_EQ(Try("ok.kpx"), "FAILED") << level;
  }
  // The empty level goes back to _system, where the template is found.
  m_page.SetLevel("");
  EXPECT_EQ(Try("ok.kpx"), "ok\r\n");
}

}  // namespace
