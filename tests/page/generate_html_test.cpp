/*
 * Checks how PreparePage fills a CTemplatePage from a GenerateHtmlRequest, how GetTemplateBaseName
 * picks the template name, and what CLevelInformation finds for each level. Each fixture writes a
 * temporary installation with a _system level allowing 3 attachments, a gold level allowing 9 and
 * a user taro at level gold, then builds CCommonInformation over it. Tests that loop over cases
 * reinitialise the page and give it the information again, since Prepare writes into the same page
 * each time.
 */
#include "page/generate_html.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "base/common_information.h"
#include "base/result_codes.h"
#include "page/level_information.h"
#include "platform/registry.h"
#include "tests/support/test_installation.h"
#include "web/template_page.h"

namespace {

class GenerateHtmlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registry variable is aimed at a path in the temporary installation where nothing is
    // written.
    setenv(kRegistryFileVariable, m_install.Join("no-registry.ini").c_str(), 1);
    m_install.Write("_default/_system/userinfo.ini", "[Settings]\r\nMaxAttachFiles=3\r\n");
    m_install.Write("_default/gold/userinfo.ini", "[Settings]\r\nMaxAttachFiles=9\r\n");
    m_install.Write("users/taro/userinfo.ini", "[Settings]\r\nUserLevel=gold\r\nUserName=acct\r\n");
    m_information = std::make_unique<CCommonInformation>();
    // Any nonzero error stops the test before the page is given the information.
    ASSERT_EQ(m_information->GetError(), 0);
    m_page.SetInformation(m_information.get());
  }
  // Unset so the variable outlives no test.
  void TearDown() override { unsetenv(kRegistryFileVariable); }

  int Prepare(const GenerateHtmlRequest& request) {
    return PreparePage(*m_information, nullptr, request, m_page);
  }

  TestInstallation m_install;
  std::unique_ptr<CCommonInformation> m_information;
  CTemplatePage m_page;
};

TEST_F(GenerateHtmlTest, TemplateIsTheBaseNameOfFileName) {
  const struct {
    const char* fileName;
    const char* name;
  } cases[] = {
      {"login.kpx", "login.kpx"},
      {"sub/menu.kpx", "menu.kpx"},
      {"a\\b/c\\menu.kpx", "menu.kpx"},
      {"../../qnshare.ini", "qnshare.ini"},
      {"sub/", ""},
      {"..", ".."},
      // 0x5C as a trail byte is no separator.
      {"sub/\x95\x5C.kpx", "\x95\x5C.kpx"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetTemplateBaseName(c.fileName), c.name) << c.fileName;
}

TEST_F(GenerateHtmlTest, LevelComesFromUserLevel) {
  const struct {
    const char* userLevel;
    const char* fileName;
    int result;
    const char* level;
  } cases[] = {
      {"~", "a.kpx", 0, "_system"},
      {"", "a.kpx", 0, "_system"},
      {"gold", "a.kpx", 0, "gold"},
      {"..", "a.kpx", E_INVALIDPARAMETER, "_system"},
      {".", "a.kpx", E_INVALIDPARAMETER, "_system"},
      {"a/b", "a.kpx", E_INVALIDPARAMETER, "_system"},
      {"a\\b", "a.kpx", E_INVALIDPARAMETER, "_system"},
      {"c:", "a.kpx", E_INVALIDPARAMETER, "_system"},
      // Without FileName the error page still comes from the level.
      {"gold", "~", E_INVALIDPARAMETER, "gold"},
  };
  // Fallback cases and rejected names all end at _system; only the case without a FileName keeps
  // gold while still failing.
  for (const auto& c : cases) {
    // Reset for each case so a level from an earlier case cannot carry over.
    m_page.Initialize();
    m_page.SetInformation(m_information.get());
    GenerateHtmlRequest request;
    request.pszUserLevel = c.userLevel;
    request.pszFileName = c.fileName;
    EXPECT_EQ(Prepare(request), c.result) << c.userLevel;
    EXPECT_EQ(m_page.GetLevel(), c.level) << c.userLevel;
  }
}

// Until the user's session holds, nothing of the user reaches the page,
// whatever UserLevel says.
TEST_F(GenerateHtmlTest, ANamedUserNeedsASession) {
  const struct {
    const char* userName;
    int result;
  } cases[] = {
      {"taro", E_NOLOGIN},
      {"jiro", E_NOUSER},
      {"../users/taro", E_NOUSER},
  };
  // taro exists but has no session, so E_NOLOGIN; jiro has no folder and a path-shaped name is
  // refused as no user, both E_NOUSER.
  for (const auto& c : cases) {
    m_page.Initialize();
    m_page.SetInformation(m_information.get());
    GenerateHtmlRequest request;
    request.pszUserName = c.userName;
    request.pszUserLevel = "gold";
    request.pszFileName = "a.kpx";
    EXPECT_EQ(Prepare(request), c.result) << c.userName;
    // Even the request's UserLevel of gold is ignored: the page keeps _system and has no user,
    // account or profile.
    EXPECT_EQ(m_page.GetUserName(), "") << c.userName;
    EXPECT_EQ(m_page.GetAccountName(), "") << c.userName;
    EXPECT_EQ(m_page.GetLevel(), "_system") << c.userName;
    EXPECT_EQ(m_page.GetUserProfile(), nullptr) << c.userName;
  }
}

TEST_F(GenerateHtmlTest, GivenValuesAreHandedOn) {
  m_page.SetSecondMailbox("old");
  m_page.SetPreviousNumber("1");
  m_page.SetNextUid("u");
  GenerateHtmlRequest request;
  request.pszFileName = "a.kpx";
  request.pszDigest = "d";
  request.pszMailbox = "inbox";
  request.pszSeqNo = "5";
  request.pszUid = "uid5";
  request.pszToAddress = "to@example.jp";
  // The given values land in the page; second mailbox, previous number and next uid, set
  // beforehand and not given, read back empty.
  EXPECT_EQ(Prepare(request), 0);
  EXPECT_EQ(m_page.GetDigest(), "d");
  EXPECT_EQ(m_page.GetMailbox(), "inbox");
  EXPECT_EQ(m_page.GetSecondMailbox(), "");
  EXPECT_EQ(m_page.GetMessageNumber(), "5");
  EXPECT_EQ(m_page.GetPreviousNumber(), "");
  EXPECT_EQ(m_page.GetMessageUid(), "uid5");
  EXPECT_EQ(m_page.GetNextUid(), "");
  EXPECT_EQ(m_page.GetAddressText(), "to@example.jp");
  // "~" is a value not given: the field keeps what it had.
  GenerateHtmlRequest none;
  none.pszFileName = "a.kpx";
  EXPECT_EQ(Prepare(none), 0);
  EXPECT_EQ(m_page.GetMailbox(), "inbox");
  EXPECT_EQ(m_page.GetAddressText(), "to@example.jp");
}

TEST_F(GenerateHtmlTest, LevelInformation) {
  // gold reads its own userinfo.ini; silver has no folder of its own and falls back to the _system
  // file.
  CLevelInformation gold(m_information.get(), "gold");
  ASSERT_NE(gold.GetProfile(), nullptr);
  EXPECT_EQ(gold.GetProfile()->GetMaxAttachFiles(), 9u);
  CLevelInformation silver(m_information.get(), "silver");
  ASSERT_NE(silver.GetProfile(), nullptr);
  EXPECT_EQ(silver.GetProfile()->GetMaxAttachFiles(), 3u);
  // An empty level name becomes _system without an error.
  CLevelInformation empty(m_information.get(), "");
  EXPECT_EQ(empty.GetLevel(), "_system");
  EXPECT_EQ(empty.GetError(), 0);
  CString path;
  EXPECT_TRUE(silver.GetFilePath("userinfo.ini", path));
  EXPECT_NE(path.Find("_system"), -1);
  EXPECT_FALSE(silver.GetFilePath("nothing.ini", path));
  // Without common information there is neither a profile nor a file path.
  CLevelInformation unconfigured(nullptr, "gold");
  EXPECT_EQ(unconfigured.GetProfile(), nullptr);
  EXPECT_FALSE(unconfigured.GetFilePath("userinfo.ini", path));
}

}  // namespace
