// The four modules through their exported entry points, loaded as the host
// loads them.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "tests/support/module_driver.h"

namespace {

// One module under test: its file name without .so, the class and title its default page names,
// the description GetExtensionVersion reports, and whether it rewrites %u escapes in GET queries.
struct ModuleInfo {
  const char* file;
  const char* className;
  const char* title;
  const char* description;
  // False only for qnentry, whose 400 page quotes the query as sent.
  bool rewritesPercentU;
};

const ModuleInfo kModules[] = {
    {"qnpost", "CQnPostExtension", "Web Server Extension (SEND) DLL for Quorvane",
     "QnPost Extension", true},
    {"qnpull", "CQnPullExtension", "Web Server Extension (RECV) DLL for Quorvane",
     "QnPull Extension", true},
    {"qnentry", "CQnEntryExtension", "Web Server Extension (LOGIN) DLL for Quorvane",
     "QnEntry Extension", false},
    {"qnshare", "CQnShareExtension", "Web Server Extension (COMMON) DLL for Quorvane",
     "QnShare Extension", true},
};

// For example qnpost gives QN_MODULE_DIR/qnpost.so.
std::string ModulePath(const ModuleInfo& module) {
  return std::string(QN_MODULE_DIR) + "/" + module.file + ".so";
}

// A failed load is recorded with the loader's error text, yet the handle is still returned, so
// each test checks IsLoaded and skips that module.
std::unique_ptr<ModuleHandle> Load(const ModuleInfo& module) {
  auto handle = std::make_unique<ModuleHandle>(ModulePath(module));
  EXPECT_TRUE(handle->IsLoaded()) << handle->GetError();
  return handle;
}

// Expected byte for byte: the module's title and class name are spliced into a fixed page that
// ends in CRLF before the closing tags.
std::string DefaultPage(const ModuleInfo& module) {
  return std::string("<html><head><title>") + module.title +
         "</title></head><body>This default message was produced by the Internet Server DLL "
         "Wizard. Edit your " +
         module.className + "::Default() implementation to change it.\r\n</body></html>";
}

// The request must arrive already HTML-escaped, as the cases pass &amp; and &lt; themselves.
std::string BadRequestPage(const std::string& request) {
  return "<HEAD><TITLE>HTTP Error 400</TITLE></HEAD><BODY><H1>BAD REQUEST</H1><P>Your client "
         "sent a request that this server didn't understand.<br>Request: " +
         request + "\r\n</body></html>";
}

// Headers sent with every non-empty page; an empty page gets only a bare CRLF.
const char kPageHeader[] = "Content-Type: text/html\r\n\r\n";

TEST(ExtensionModuleTest, EntryPointsAndDefaultPage) {
  for (const ModuleInfo& module : kModules) {
    SCOPED_TRACE(module.file);
    auto handle = Load(module);
    if (!handle->IsLoaded()) continue;
    QN_VERSION_INFO version{};
    EXPECT_TRUE(handle->GetVersion()(&version));
    // All four report the same extension version value.
    EXPECT_EQ(version.dwExtensionVersion, 0x00040000u);
    EXPECT_STREQ(version.lpszExtensionDesc, module.description);

    ModuleRequest request;
    // A default request must reach the Default command and return its page with status 200.
    ModuleResponse r = handle->Call(request);
    EXPECT_EQ(r.result, uint32_t(QN_STATUS_SUCCESS));
    EXPECT_EQ(r.statusLine, "200 OK");
    EXPECT_EQ(r.ecbStatus, 200u);
    EXPECT_EQ(r.headers, kPageHeader);
    EXPECT_EQ(r.body, DefaultPage(module));
    // TerminateExtension must accept 0 after the request has been served.
    EXPECT_TRUE(handle->GetTerminate()(0));
  }
}

TEST(ExtensionModuleTest, DispatchAnswers) {
  struct Case {
    const char* name;
    const char* method;
    const char* query;
    const char* body;
    uint32_t announced;
    uint32_t result;
    const char* statusLine;
    bool defaultPage;
    // Expected body when defaultPage is false; empty means no body at all.
    std::string page;  // when not the Default page
  };
  const std::string page501 =
      "<HEAD><TITLE>HTTP Error 501</TITLE></HEAD><BODY><H1>NOT IMPLEMENTED</H1>The server is "
      "unable to perform the method <b>Nope</b> at this time.</BODY>\r\n</body></html>";
  const uint32_t kBody = ModuleRequest::kBodyLength;
  // Command names match in any case, an MFCISAPICOMMAND= prefix and a trailing '?' are dropped,
  // and a POST without a query runs Default; unknown GET commands and parameters after Default
  // give 400, unknown POST commands 501, each still with success, while other methods fail
  // outright.
  const Case cases[] = {
      {"command name in another case", "GET", "dEFAULT", "", kBody, QN_STATUS_SUCCESS, "200 OK",
       true, ""},
      {"MfcISAPICommand", "GET", "MFCISAPICOMMAND=Default", "", kBody, QN_STATUS_SUCCESS, "200 OK",
       true, ""},
      {"final '?'", "get", "Default?", "", kBody, QN_STATUS_SUCCESS, "200 OK", true, ""},
      {"POST of Default", "POST", "", "", kBody, QN_STATUS_SUCCESS, "200 OK", true, ""},
      {"unknown GET command", "GET", "Nope&x", "", kBody, QN_STATUS_SUCCESS, "400 Bad Request",
       false, BadRequestPage("Nope&amp;x")},
      {"Default with a parameter", "GET", "Default&UserName=<u>", "", kBody, QN_STATUS_SUCCESS,
       "400 Bad Request", false, BadRequestPage("Default&amp;UserName=&lt;u&gt;")},
      {"unknown POST command", "POST", "Nope", "x=1", kBody, QN_STATUS_SUCCESS,
       "501 Not Implemented", false, page501},
      {"POST of unknown length", "POST", "Default", "", QN_UNKNOWN_LENGTH, QN_STATUS_SUCCESS,
       "413 Request entity was too large", false, ""},
      {"other method", "DELETE", "Default", "", kBody, QN_STATUS_ERROR, "501 Not Implemented",
       false, ""},
  };
  for (const ModuleInfo& module : kModules) {
    auto handle = Load(module);
    if (!handle->IsLoaded()) continue;
    // Each case builds a fresh request, so fields of one case never leak into the next.
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(module.file) + ": " + c.name);
      ModuleRequest request;
      request.method = c.method;
      request.query = c.query;
      request.body = c.body;
      request.announced = c.announced;
      ModuleResponse r = handle->Call(request);
      EXPECT_EQ(r.result, c.result);
      EXPECT_EQ(r.statusLine, c.statusLine);
      // Whatever the answer, headers are sent exactly once.
      EXPECT_EQ(r.headerCalls, 1);
      if (c.defaultPage) {
        EXPECT_EQ(r.body, DefaultPage(module));
      } else {
        EXPECT_EQ(r.headers, c.page.empty() ? "\r\n" : kPageHeader);
        EXPECT_EQ(r.body, c.page);
      }
    }
  }
}

// The 400 page quotes the query the dispatch layer saw: rewritten in three
// modules, as sent in QNENTRY.
TEST(ExtensionModuleTest, PercentURewriteOfGetQueries) {
  for (const ModuleInfo& module : kModules) {
    SCOPED_TRACE(module.file);
    auto handle = Load(module);
    if (!handle->IsLoaded()) continue;
    ModuleRequest request;
    request.query = "x%u3042%u0026%u30";
    ModuleResponse r = handle->Call(request);
    EXPECT_EQ(r.statusLine, "400 Bad Request");
    EXPECT_TRUE(r.queryKept);
    // Rewriting modules change the two full %u escapes and leave the short trailing %u30 as sent;
    // qnentry sees the whole query unchanged.
    std::string seen = module.rewritesPercentU ? "x\x82\xa0%26%u30" : "x%u3042%u0026%u30";
    EXPECT_EQ(r.body, BadRequestPage(seen));
  }
}

TEST(ExtensionModuleTest, ExportsOnlyTheEntryPoints) {
  const std::set<std::string> expected = {"GetExtensionVersion", "HttpExtensionProc",
                                          "TerminateExtension"};
  for (const ModuleInfo& module : kModules) {
    SCOPED_TRACE(module.file);
    // nm lists the dynamic symbols the shared object defines, one per line as address, type and
    // name.
    std::string command = "nm -D --defined-only '" + ModulePath(module) + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> symbols;
    char line[1024];
    while (fgets(line, sizeof(line), pipe)) {
      char address[64], type[8], name[900];
      // Lines that do not split into three fields are skipped.
      if (std::sscanf(line, "%63s %7s %899s", address, type, name) == 3) symbols.insert(name);
    }
    // A nonzero status means nm failed, so an empty set would prove nothing.
    EXPECT_EQ(pclose(pipe), 0);
    // Any further exported symbol, or a missing entry point, fails the comparison.
    EXPECT_EQ(symbols, expected);
  }
}

}  // namespace
