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
    setenv(kRegistryFileVariable, install_.Join("no-registry.ini").c_str(), 1);
    install_.Write("_default/_system/userinfo.ini", "[Settings]\r\nMaxAttachFiles=3\r\n");
    install_.Write("_default/gold/userinfo.ini", "[Settings]\r\nMaxAttachFiles=9\r\n");
    install_.Write("users/taro/userinfo.ini", "[Settings]\r\nUserLevel=gold\r\nUserName=acct\r\n");
    information_ = std::make_unique<CCommonInformation>();
    ASSERT_EQ(information_->GetError(), 0);
    page_.SetInformation(information_.get());
  }
  void TearDown() override { unsetenv(kRegistryFileVariable); }

  int Prepare(const GenerateHtmlRequest& request) {
    return PreparePage(*information_, nullptr, request, page_);
  }

  TestInstallation install_;
  std::unique_ptr<CCommonInformation> information_;
  CTemplatePage page_;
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
  for (const auto& c : cases) {
    page_.Initialize();
    page_.SetInformation(information_.get());
    GenerateHtmlRequest request;
    request.pszUserLevel = c.userLevel;
    request.pszFileName = c.fileName;
    EXPECT_EQ(Prepare(request), c.result) << c.userLevel;
    EXPECT_EQ(page_.GetLevel(), c.level) << c.userLevel;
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
  for (const auto& c : cases) {
    page_.Initialize();
    page_.SetInformation(information_.get());
    GenerateHtmlRequest request;
    request.pszUserName = c.userName;
    request.pszUserLevel = "gold";
    request.pszFileName = "a.kpx";
    EXPECT_EQ(Prepare(request), c.result) << c.userName;
    EXPECT_EQ(page_.GetUserName(), "") << c.userName;
    EXPECT_EQ(page_.GetAccountName(), "") << c.userName;
    EXPECT_EQ(page_.GetLevel(), "_system") << c.userName;
    EXPECT_EQ(page_.GetUserProfile(), nullptr) << c.userName;
  }
}

TEST_F(GenerateHtmlTest, GivenValuesAreHandedOn) {
  page_.SetSecondMailbox("old");
  page_.SetPreviousNumber("1");
  page_.SetNextUid("u");
  GenerateHtmlRequest request;
  request.pszFileName = "a.kpx";
  request.pszDigest = "d";
  request.pszMailbox = "inbox";
  request.pszSeqNo = "5";
  request.pszUid = "uid5";
  request.pszToAddress = "to@example.jp";
  EXPECT_EQ(Prepare(request), 0);
  EXPECT_EQ(page_.GetDigest(), "d");
  EXPECT_EQ(page_.GetMailbox(), "inbox");
  EXPECT_EQ(page_.GetSecondMailbox(), "");
  EXPECT_EQ(page_.GetMessageNumber(), "5");
  EXPECT_EQ(page_.GetPreviousNumber(), "");
  EXPECT_EQ(page_.GetMessageUid(), "uid5");
  EXPECT_EQ(page_.GetNextUid(), "");
  EXPECT_EQ(page_.GetAddressText(), "to@example.jp");
  // "~" is a value not given: the field keeps what it had.
  GenerateHtmlRequest none;
  none.pszFileName = "a.kpx";
  EXPECT_EQ(Prepare(none), 0);
  EXPECT_EQ(page_.GetMailbox(), "inbox");
  EXPECT_EQ(page_.GetAddressText(), "to@example.jp");
}

TEST_F(GenerateHtmlTest, LevelInformation) {
  CLevelInformation gold(information_.get(), "gold");
  ASSERT_NE(gold.GetProfile(), nullptr);
  EXPECT_EQ(gold.GetProfile()->GetMaxAttachFiles(), 9u);
  CLevelInformation silver(information_.get(), "silver");
  ASSERT_NE(silver.GetProfile(), nullptr);
  EXPECT_EQ(silver.GetProfile()->GetMaxAttachFiles(), 3u);
  CLevelInformation empty(information_.get(), "");
  EXPECT_EQ(empty.GetLevel(), "_system");
  EXPECT_EQ(empty.GetError(), 0);
  CString path;
  EXPECT_TRUE(silver.GetFilePath("userinfo.ini", path));
  EXPECT_NE(path.Find("_system"), -1);
  EXPECT_FALSE(silver.GetFilePath("nothing.ini", path));
  CLevelInformation unconfigured(nullptr, "gold");
  EXPECT_EQ(unconfigured.GetProfile(), nullptr);
  EXPECT_FALSE(unconfigured.GetFilePath("userinfo.ini", path));
}

}  // namespace
