/*
 * Drives a probe extension through the module harness to check what CQnExtension gives every
 * command: %u query rewriting, error pages taken from message.ini, the handler skeleton's checks,
 * version information and the default page. Each request runs Get, CallExtension, ProbeProc and
 * ExtensionHttpProc on the single global theProbe, which dispatches through the command table to a
 * probe method. The fixture points QUORVANE_REGISTRY at an empty per-test registry file; SetTarget
 * writes the installation folder into it for tests that need one.
 */
#include "web/qn_extension.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/cp932.h"
#include "platform/extension_entry.h"
#include "platform/registry.h"
#include "tests/support/module_driver.h"
#include "tests/support/temp_folder.h"
#include "web/handler_skeleton.h"

namespace {

// An extension with commands that show what the shared parts do.
class CProbeQnExtension : public CQnExtension {
 public:
  CProbeQnExtension() : CQnExtension('&') {}
  const CommandTable& GetCommandTable() const override;
  const char* GetTitle() const override { return "Probe"; }
  const char* GetDescription() const override { return "Probe Extension"; }
  const char* GetExtensionClassName() const override { return "CProbeQnExtension"; }
  // Going through the rewriting entry turns %u escapes in GET queries into Shift_JIS before the
  // parameters are parsed.
  DWORD HttpExtensionProc(QN_EXTENSION_CONTROL_BLOCK* ecb) override {
    return HttpExtensionProcRewritingQuery(ecb);
  }

  void Echo(CHttpServerContext* ctxt, LPTSTR text) { *ctxt << "[" << text << "]"; }

  // Only names are set on the command; without a Target the skeleton stops with the installation
  // error before the lambda writes.
  void Skeleton(CHttpServerContext* ctxt, LPTSTR userName, LPTSTR digest) {
    HandlerCommand command;
    command.pszLogName = "Skeleton";
    command.pszUserName = userName;
    command.pszDigest = digest;
    CHandlerSkeleton(this, ctxt, command).Run([ctxt](CHandlerStep&) { *ctxt << "worked"; });
  }

  void ShowError(CHttpServerContext* ctxt, short code) { ShowErrorPage(ctxt, code); }

  // A command that writes its whole response itself.
  void Raw(CHttpServerContext* ctxt, LPTSTR userName, LPTSTR digest, short given) {
    // bParametersGiven false is how a missing required parameter reaches the skeleton; Given
    // defaults to 1 in the table, so it stays true unless the query sets Given=0.
    HandlerCommand command =
        MakeHandlerCommand("Raw", 1, "next.kpx", "error.kpx", digest, userName);
    command.bParametersGiven = given != 0;
    command.bRawResponse = true;
    CHandlerSkeleton(this, ctxt, command).Run([ctxt](CHandlerStep& step) {
      *ctxt << "sent";
      step.SetResult(0);
    });
  }
};

// Each entry binds a method to the query parameters it takes; "Given=1" gives Given the value 1
// when the query omits it, as the Raw cases show.
constexpr CommandEntry kProbeCommands[] = {
    QN_COMMAND(CProbeQnExtension, Echo, "Text"),
    QN_COMMAND(CProbeQnExtension, Skeleton, "UserName=~ Digest=~"),
    QN_COMMAND(CProbeQnExtension, ShowError, "Code"),
    QN_COMMAND(CProbeQnExtension, Raw, "UserName=~ Digest=~ Given=1"),
    QN_COMMAND(CProbeQnExtension, Default, ""),
};
constexpr CommandTable kProbeTable = MakeCommandTable(kProbeCommands);

const CommandTable& CProbeQnExtension::GetCommandTable() const {
  return kProbeTable;
}

// One instance serves every test; ExtensionHttpProc and the version and terminate calls all
// receive it.
CProbeQnExtension theProbe;

DWORD ProbeProc(QN_EXTENSION_CONTROL_BLOCK* ecb) {
  return ExtensionHttpProc(&theProbe, ecb);
}

ModuleResponse Get(const std::string& query) {
  ModuleRequest request;
  request.query = query;
  return CallExtension(ProbeProc, request);
}

// The bare error page: a fixed title, "ERROR!!" and the message text, each followed by a CRLF
// break.
std::string ErrorPage(const std::string& text) {
  return "<html><head><title>Probe</title></head><body>ERROR!!<BR>\r\n" + text +
         "<BR>\r\n</body></html>";
}

// Expected texts are compared as CP932 bytes converted from the UTF-8 literals.
std::string Sjis(const char* utf8) {
  return cp932::FromUtf8(utf8);
}

// Each test names its own registry file, holding Target when one is given.
class QnExtensionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Values are cleared and the file recreated empty, so every test starts without a Target.
    RegistryClearValues();
    setenv("QUORVANE_REGISTRY", m_temp.Join("registry.ini").c_str(), 1);
    WriteFileBytes(m_temp.Join("registry.ini"), "");
  }
  void TearDown() override { unsetenv("QUORVANE_REGISTRY"); }

  void SetTarget(const std::string& folder) {
    WriteFileBytes(
        m_temp.Join("registry.ini"),
        "[HKEY_LOCAL_MACHINE\\Software\\Korvalent\\Quorvane]\r\nTarget=" + folder + "\r\n");
  }

  TempFolder m_temp;
};

TEST_F(QnExtensionTest, PercentUEscapesArriveAsShiftJis) {
  struct Case {
    const char* query;
    std::string text;
  } cases[] = {
      {"Echo&Text=%u3042", "[\x82\xa0]"},
      {"Echo&Text=a%u0026b%u003Dc%u0025", "[a&b=c%]"},
      {"Echo&Text=%u304", "[?304]"},
      {"Echo?Text=%uD800", "[?]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    ModuleResponse r = Get(c.query);
    EXPECT_EQ(r.statusLine, "200 OK");
    EXPECT_EQ(r.body, c.text);
    EXPECT_TRUE(r.queryKept);
  }
  // Only GET queries are rewritten.
  ModuleRequest post;
  post.method = "POST";
  post.query = "Echo";
  post.body = "Text=%u3042";
  // The POST body is not rewritten, so its escape arrives undecoded just like the incomplete GET
  // escape "%u304".
  EXPECT_EQ(CallExtension(ProbeProc, post).body, "[?3042]");
}

TEST_F(QnExtensionTest, MissingTargetStopsTheSkeletonWith19) {
  const std::string page = ErrorPage(
      Sjis("インストールディレクトリが確認できません。正常にインストールされていない可能性があり"
           "ます。"));
  // With no Target the skeleton fails with code 19 before its step runs, yet the response is still
  // 200 with the bare error page.
  ModuleResponse r = Get("Skeleton&UserName=taro&Digest=d");
  EXPECT_EQ(r.statusLine, "200 OK");
  EXPECT_EQ(r.headers, "Content-Type: text/html\r\n\r\n");
  EXPECT_EQ(r.body, page);

  // A Target that names a file is no installation folder either.
  WriteFileBytes(m_temp.Join("file"), "x");
  SetTarget(m_temp.Join("file"));
  EXPECT_EQ(Get("Skeleton").body, page);
}

TEST_F(QnExtensionTest, ErrorPageTextComesFromMessageIni) {
  SetTarget(m_temp.path());
  // E_NOLOGIN is present but empty, which makes code 25 fall back to its built-in text.
  WriteFileBytes(m_temp.Join("message.ini"),
                 "[Messages]\r\nE_NOUSER=" + Sjis("利用者がいません") + "\r\nE_NOLOGIN=\r\n");
  struct Case {
    const char* query;
    std::string text;
  } cases[] = {
      {"ShowError&Code=18", Sjis("利用者がいません")},
      {"ShowError&Code=16", Sjis("起動されたパラメータが違います。内部エラーが発生しました。")},
      // An empty text in the file falls back to the built-in one.
      {"ShowError&Code=25", Sjis("ログインされていません。")},
      {"ShowError&Code=0", ""},
      {"ShowError&Code=64", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(Get(c.query).body, ErrorPage(c.text));
  }
}

// A command that writes its own response renders no template: every failure
// is the bare error page of its code, a missing parameter's ahead of the
// session's.
TEST_F(QnExtensionTest, RawResponseFailuresGiveTheBarePageOfTheirCode) {
  SetTarget(m_temp.path());
  // qnshare.ini and userinfo.ini give an installation with user taro, so the failures come only
  // from parameters or the missing session.
  WriteFileBytes(m_temp.Join("qnshare.ini"), "[Settings]\r\n");
  std::filesystem::create_directories(m_temp.Join("users/taro"));
  WriteFileBytes(m_temp.Join("users/taro/userinfo.ini"), "[Settings]\r\n");
  const std::string missing =
      ErrorPage(Sjis("起動されたパラメータが違います。内部エラーが発生しました。"));
  const std::string noSession = ErrorPage(Sjis("ログインされていません。"));
  struct Case {
    const char* query;
    const std::string& page;
  } cases[] = {
      {"Raw", missing},
      {"Raw&UserName=taro", noSession},
      {"Raw&UserName=taro&Given=0", missing},
  };
  // Given=0 clears bParametersGiven, so even with a user name the missing-parameter page wins over
  // the session check.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    ModuleResponse r = Get(c.query);
    EXPECT_EQ(r.headers, "Content-Type: text/html\r\n\r\n");
    EXPECT_EQ(r.body, c.page);
  }
}

TEST_F(QnExtensionTest, VersionAndDefaultPage) {
  QN_VERSION_INFO version{};
  EXPECT_TRUE(ExtensionGetVersion(&theProbe, &version));
  EXPECT_EQ(version.dwExtensionVersion, 0x00040000u);
  EXPECT_STREQ(version.lpszExtensionDesc, "Probe Extension");
  EXPECT_TRUE(ExtensionTerminate(&theProbe, 0));
  EXPECT_EQ(Get("").body,
            "<html><head><title>Probe</title></head><body>This default message was produced by "
            "the Internet Server DLL Wizard. Edit your CProbeQnExtension::Default() "
            "implementation to change it.\r\n</body></html>");
}

}  // namespace
