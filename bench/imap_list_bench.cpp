// The inbox list of an IMAP4 account: the client asking the server for the
// headers of every message (GetMessageList, the list of a refreshed list
// page) and the list page's list read back from the copy the client saved.
// It needs a running server with a filled inbox, which
// bench/imap_list_vs_server.py starts and fills; it names the server in
//
//   QN_BENCH_IMAP_PORT      the server's port on 127.0.0.1
//   QN_BENCH_IMAP_USER      the account, QN_BENCH_IMAP_PASSWORD its password
//   QN_BENCH_IMAP_COUNT     the number of messages the inbox holds
//
// and runs one benchmark at a time with --benchmark_filter, alternating with
// its own timing of the server alone.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/result_codes.h"
#include "mail/mime/folder_location.h"
#include "mail/mime/mime_entity.h"
#include "mail/net/imap4_server.h"
#include "mail/store/message_list.h"
#include "receive/user_context_receive.h"

namespace {

std::string Env(const char* name) {
  const char* value = getenv(name);
  return value ? value : "";
}

// A client logged in to the benchmark's server with the inbox selected, its
// user folders in a temporary folder of its own.
class BenchAccount {
 public:
  BenchAccount() {
    char name[] = "/tmp/qn_imap_bench_XXXXXX";
    m_folder = mkdtemp(name);
    std::filesystem::create_directories(m_folder + "/users/bench/cache");
  }
  ~BenchAccount() {
    if (m_client) m_client->Disconnect();
    std::filesystem::remove_all(m_folder);
  }
  BenchAccount(const BenchAccount&) = delete;
  BenchAccount& operator=(const BenchAccount&) = delete;

  // Empty, or what went wrong.
  std::string Open() {
    const std::string port = Env("QN_BENCH_IMAP_PORT");
    if (port.empty()) return "QN_BENCH_IMAP_PORT is not set: run bench/imap_list_vs_server.py";
    m_client = std::make_unique<CImap4Server>("127.0.0.1", std::stoi(port));
    m_client->SetAuthType(CImap4Server::kLoginOnly);
    if (m_client->Connect() != RESULT_SUCCESS) return "cannot connect";
    if (m_client->Login(Env("QN_BENCH_IMAP_USER").c_str(), Env("QN_BENCH_IMAP_PASSWORD").c_str()) !=
        RESULT_SUCCESS) {
      return "login refused";
    }
    const std::string root = m_folder + "/users/bench";
    if (!m_client->SetUserFolders(
            CFolderLocation(root.c_str(), "../users/bench"),
            CFolderLocation((root + "/cache").c_str(), "../users/bench/cache"))) {
      return "user folders refused";
    }
    if (m_client->OpenMailbox("INBOX") != RESULT_SUCCESS) return "INBOX cannot be selected";
    return "";
  }
  CImap4Server* Client() { return m_client.get(); }

 private:
  std::string m_folder;
  std::unique_ptr<CImap4Server> m_client;
};

// Empty when the list holds every message of the inbox.
std::string CheckCount(const CMessageList* list) {
  const int expected = atoi(Env("QN_BENCH_IMAP_COUNT").c_str());
  const int count = list ? list->GetCount() : 0;
  if (count != expected) {
    return "listed " + std::to_string(count) + " of " + std::to_string(expected) + " messages";
  }
  return "";
}

void BM_ImapListFromServer(benchmark::State& state) {
  BenchAccount account;
  std::string error = account.Open();
  if (!error.empty()) return state.SkipWithError(error.c_str());
  std::unique_ptr<CMessageList> list;
  for (auto _ : state) {
    list = account.Client()->GetMessageList();
    benchmark::DoNotOptimize(list.get());
  }
  error = CheckCount(list.get());
  if (!error.empty()) return state.SkipWithError(error.c_str());
  state.counters["messages"] = double(list->GetCount());
}
BENCHMARK(BM_ImapListFromServer)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// As a list page without Refresh reads it: the copy the last listing saved.
void BM_ImapListSaved(benchmark::State& state) {
  BenchAccount account;
  std::string error = account.Open();
  if (!error.empty()) return state.SkipWithError(error.c_str());
  std::unique_ptr<CMessageList> list = GetMessageList(account.Client(), true);
  error = CheckCount(list.get());
  if (!error.empty()) return state.SkipWithError(error.c_str());
  for (auto _ : state) {
    list = GetMessageList(account.Client(), false);
    benchmark::DoNotOptimize(list.get());
  }
  error = CheckCount(list.get());
  if (!error.empty()) return state.SkipWithError(error.c_str());
  state.counters["messages"] = double(list->GetCount());
}
BENCHMARK(BM_ImapListSaved)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
