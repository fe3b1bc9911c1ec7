// The CPU one list page costs the server: MailList of a saved list through
// the receive extension's entry point, as the host calls it, over the
// shipped templates. The time reported is the CPU time of the calling
// thread alone (the scripted POP3 server answers on a thread of its own).
// Rows: 1,000 saved messages, an empty mailbox, and for an anchor the
// session-checked GenerateHtml page of the same installation.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "page/qn_share_extension.h"
#include "platform/extension_entry.h"
#include "platform/registry.h"
#include "platform/socket.h"
#include "receive/qn_pull_extension.h"
#include "tests/support/fake_pop3_server.h"
#include "tests/support/module_driver.h"
#include "tests/web/session_fixture.h"

namespace {

CQnPullExtension thePull('&');
CQnShareExtension theShare('&');

DWORD PullProc(QN_EXTENSION_CONTROL_BLOCK* ecb) {
  return ExtensionHttpProc(&thePull, ecb);
}

DWORD ShareProc(QN_EXTENSION_CONTROL_BLOCK* ecb) {
  return ExtensionHttpProc(&theShare, ecb);
}

constexpr char kPassword[] = "secret";
constexpr char kAddress[] = "192.0.2.10";
constexpr char kAgent[] = "Mozilla/5.0 (X11; Linux)";

// Subjects and senders in ISO-2022-JP encoded words, as Japanese mail has them.
std::string MessageText(int i) {
  static const char* const kSubjects[] = {
      "=?ISO-2022-JP?B?GyRCJUYlOSVIGyhC?=",
      "=?ISO-2022-JP?B?GyRCJDMkcyRLJEEkTxsoQg==?=",
      "Re: =?ISO-2022-JP?B?GyRCMnFEOSROJCpDTiRpJDsbKEI=?=",
  };
  return MakeMessageText(
      {"From: =?ISO-2022-JP?B?GyRCOzNFREJATzobKEI=?= <u" + std::to_string(i % 97) + "@example.jp>",
       "Subject: " + std::string(kSubjects[i % 3]) + " " + std::to_string(i),
       "Date: Fri, " + std::to_string(1 + i % 28) + " Jun 2005 09:05:07 +0900",
       "Message-Id: <m" + std::to_string(i) + "@example.jp>", "",
       "body of message " + std::to_string(i)});
}

// The shipped installation with alice logged in, her mail on the scripted
// server and her inbox listed once, so that the store saved its list.
class ListSite {
 public:
  explicit ListSite(int messages) {
    // The heap as the host sets it up, so that a page's buffers cost here
    // what they cost there.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    setenv(kRegistryFileVariable, m_site.Join("no-registry.ini").c_str(), 1);
    net::SetDefaultTimeout(20000);
    std::filesystem::copy(QN_INSTALL_DIR "/_default", m_site.Join("_default"),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    m_mail = std::make_unique<FakePop3Server>(FakePop3Server::Options());
    for (int i = 0; i < messages; ++i) m_mail->AddMessage("u" + std::to_string(i), MessageText(i));
    m_site.AddUser("alice",
                   "UserName=alice\r\nRcvProtocol=POP3\r\nRcvAuthType=NONE\r\n"
                   "LeaveOnServer=TRUE\r\nRcvServerName=127.0.0.1\r\nRcvPortNumber=" +
                       std::to_string(m_mail->Port()) + "\r\n");
    const int64_t now = time(nullptr);
    m_digest = m_site.WriteRecord("alice", kPassword, kAddress, kAgent, now, now);
    Pull("MailList", "Mailbox=inbox&Refresh=1");
  }

  ModuleResponse Pull(const std::string& command, const std::string& form) const {
    return CallExtension(PullProc, Request(command, form));
  }
  ModuleResponse Share(const std::string& command, const std::string& form) const {
    return CallExtension(ShareProc, Request(command, form));
  }

 private:
  ModuleRequest Request(const std::string& command, const std::string& form) const {
    ModuleRequest request;
    request.method = "GET";
    request.query = command + "&UserName=alice&" + form;
    request.serverVariables = {{"REMOTE_ADDR", kAddress},
                               {"HTTP_USER_AGENT", kAgent},
                               {"HTTP_COOKIE", "Digest=" + m_digest}};
    return request;
  }

  SessionInstallation m_site;
  std::unique_ptr<FakePop3Server> m_mail;
  std::string m_digest;
};

double ThreadCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Each page's CPU time is its iteration time; the page must be the list.
template <typename Send>
void MeasurePages(benchmark::State& state, Send send, const char* expected) {
  size_t bytes = 0;
  for (auto _ : state) {
    const double start = ThreadCpuSeconds();
    ModuleResponse page = send();
    state.SetIterationTime(ThreadCpuSeconds() - start);
    bytes = page.body.size();
    if (page.body.find(expected) == std::string::npos) {
      state.SkipWithError("the page is not the expected one");
      break;
    }
  }
  state.counters["bytes"] = double(bytes);
}

void BM_MailListSavedCpu(benchmark::State& state) {
  ListSite site(int(state.range(0)));
  MeasurePages(
      state, [&] { return site.Pull("MailList", "Mailbox=inbox&Refresh=0"); }, "OpenMail");
}
BENCHMARK(BM_MailListSavedCpu)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MailListEmptyCpu(benchmark::State& state) {
  ListSite site(0);
  MeasurePages(
      state, [&] { return site.Pull("MailList", "Mailbox=inbox&Refresh=0"); }, "</HTML>");
}
BENCHMARK(BM_MailListEmptyCpu)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_GenerateHtmlCpu(benchmark::State& state) {
  ListSite site(0);
  MeasurePages(
      state, [&] { return site.Share("GenerateHtml", "FileName=welcome.kpx"); }, "</HTML>");
}
BENCHMARK(BM_GenerateHtmlCpu)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
