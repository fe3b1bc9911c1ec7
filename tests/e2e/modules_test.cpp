// qnhttpd with the four real modules: their Default pages and the dispatch
// layer's refusals as they reach the client.
#include <gtest/gtest.h>

#include "tests/e2e/http_harness.h"

namespace e2e {
namespace {

class ModulesTest : public ::testing::Test {
 protected:
  void StartServer() {
    ASSERT_TRUE(m_server.Start(m_install.Path(), RealModuleDir(), {"--max-body", "100000"}))
        << m_server.Log();
  }
  uint16_t Port() const { return m_server.Port(); }

  InstallCopy m_install;
  QnHttpd m_server;
};

TEST_F(ModulesTest, EachModuleAnswersItsDefaultPage) {
  StartServer();
  const struct {
    const char* url;
    const char* className;
    const char* title;
  } cases[] = {
      {"/bin/qnentry", "CQnEntryExtension", "Web Server Extension (LOGIN) DLL for Quorvane"},
      {"/bin/qnpull", "CQnPullExtension", "Web Server Extension (RECV) DLL for Quorvane"},
      {"/bin/qnpost", "CQnPostExtension", "Web Server Extension (SEND) DLL for Quorvane"},
      {"/bin/qnshare", "CQnShareExtension", "Web Server Extension (COMMON) DLL for Quorvane"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    HttpReply r = Get(Port(), c.url);
    EXPECT_EQ(200, r.status);
    // The module says text/html; every page of the system is Shift_JIS.
    EXPECT_EQ(r.Header("Content-Type"), "text/html; charset=Shift_JIS");
    EXPECT_NE(std::string::npos, r.body.find(std::string("<title>") + c.title + "</title>"));
    EXPECT_NE(std::string::npos,
              r.body.find(std::string("Edit your ") + c.className + "::Default()"));
  }
}

TEST_F(ModulesTest, DispatchRefusalsReachTheClient) {
  StartServer();
  HttpReply badParameter = Get(Port(), "/bin/qnpull?NoSuchCommand");
  EXPECT_EQ(400, badParameter.status);
  EXPECT_NE(std::string::npos, badParameter.body.find("BAD REQUEST"));
  EXPECT_NE(std::string::npos, badParameter.body.find("NoSuchCommand"));

  HttpReply unknownCommand = Post(Port(), "/bin/qnpull?NoSuchCommand", "a=1",
                                  "Content-Type: application/x-www-form-urlencoded\r\n");
  EXPECT_EQ(501, unknownCommand.status);
  EXPECT_NE(std::string::npos, unknownCommand.body.find("NOT IMPLEMENTED"));

  // A body whose length is not stated is refused by the dispatch layer.
  HttpReply chunked = SendRaw(Port(),
                              "POST /bin/qnentry?Login HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                              "Transfer-Encoding: chunked\r\n\r\n3\r\na=1\r\n0\r\n\r\n");
  EXPECT_EQ(413, chunked.status);

  // One larger than --max-body never reaches the module.
  HttpReply tooLarge = SendRaw(Port(),
                               "POST /bin/qnentry?Login HTTP/1.1\r\nHost: x\r\n"
                               "Content-Length: 100001\r\n\r\n");
  EXPECT_EQ(413, tooLarge.status);

  HttpReply unknownMethod = SendRaw(Port(), "BREW /bin/qnpull HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(501, unknownMethod.status);
}

}  // namespace
}  // namespace e2e
