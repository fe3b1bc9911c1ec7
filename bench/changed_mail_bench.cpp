// What a session costs when little or nothing changed on the mail server,
// against the floor of the same session sent by a raw client
// (raw_mail_floor.h). It needs a running server with a filled inbox, which
// bench/changed_mail_vs_floor.py starts and fills; it names the server in
//
//   QN_BENCH_IMAP_PORT, QN_BENCH_POP3_PORT   the server's ports on 127.0.0.1
//   QN_BENCH_USER, QN_BENCH_PASSWORD        the account
//   QN_BENCH_COUNT                          the number of messages it holds
//
// Each iteration is a whole session, as every request has:
//   BM_ImapRefresh       log in, select, refresh the list the last listing
//                        saved (nothing new), log out
//   BM_ImapNewUidsFloor  the least session that learns there is nothing new
//   BM_Pop3FirstFetch    log in and take every message in (a first login;
//                        LeaveOnServer, so the next iteration finds them all)
//   BM_Pop3RetrFloor     USER, PASS, RETR of every message, QUIT
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/result_codes.h"
#include "bench/raw_mail_floor.h"
#include "mail/mime/folder_location.h"
#include "mail/net/imap4_server.h"
#include "mail/net/mail_server.h"
#include "mail/net/pop3_server.h"
#include "mail/store/message_list.h"

namespace {

std::string Env(const char* name) {
  const char* value = getenv(name);
  return value ? value : "";
}

int Count() {
  return atoi(Env("QN_BENCH_COUNT").c_str());
}

// The user's folders, kept over the iterations (a refresh needs the saved
// list) or made anew (a first login).
class BenchFolders {
 public:
  BenchFolders() {
    char name[] = "/tmp/qn_changed_bench_XXXXXX";
    m_folder = mkdtemp(name);
    std::filesystem::create_directories(m_folder + "/users/bench/cache");
  }
  ~BenchFolders() { std::filesystem::remove_all(m_folder); }
  BenchFolders(const BenchFolders&) = delete;
  BenchFolders& operator=(const BenchFolders&) = delete;

  // Connects, logs in, sets the folders and selects the inbox; empty, or
  // what went wrong.
  std::string Open(CMailServer& client, const char* inbox) {
    if (client.Connect() != RESULT_SUCCESS) return "cannot connect";
    if (client.Login(Env("QN_BENCH_USER").c_str(), Env("QN_BENCH_PASSWORD").c_str()) !=
        RESULT_SUCCESS) {
      return "login refused";
    }
    const std::string root = m_folder + "/users/bench";
    if (!client.SetUserFolders(
            CFolderLocation(root.c_str(), "../users/bench"),
            CFolderLocation((root + "/cache").c_str(), "../users/bench/cache"))) {
      return "user folders refused";
    }
    if (client.OpenMailbox(inbox) != RESULT_SUCCESS) return "the inbox cannot be selected";
    return "";
  }

 private:
  std::string m_folder;
};

// One session's listing; empty, or what went wrong.
std::string ListOnce(BenchFolders& folders, CMailServer& client, const char* inbox) {
  std::string error = folders.Open(client, inbox);
  if (!error.empty()) return error;
  std::unique_ptr<CMessageList> list = client.GetMessageList();
  const int count = list ? list->GetCount() : 0;
  client.Disconnect();
  if (count != Count()) {
    return "listed " + std::to_string(count) + " of " + std::to_string(Count()) + " messages";
  }
  return "";
}

std::unique_ptr<CImap4Server> NewImapClient() {
  auto client =
      std::make_unique<CImap4Server>("127.0.0.1", atoi(Env("QN_BENCH_IMAP_PORT").c_str()));
  client->SetAuthType(CImap4Server::kLoginOnly);
  return client;
}

void BM_ImapRefresh(benchmark::State& state) {
  if (Env("QN_BENCH_IMAP_PORT").empty()) return state.SkipWithError("run changed_mail_vs_floor.py");
  BenchFolders folders;
  std::string error = ListOnce(folders, *NewImapClient(), "INBOX");
  for (auto _ : state) {
    if (!error.empty()) break;
    error = ListOnce(folders, *NewImapClient(), "INBOX");
  }
  if (!error.empty()) state.SkipWithError(error.c_str());
}
BENCHMARK(BM_ImapRefresh)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ImapNewUidsFloor(benchmark::State& state) {
  if (Env("QN_BENCH_IMAP_PORT").empty()) return state.SkipWithError("run changed_mail_vs_floor.py");
  const int port = atoi(Env("QN_BENCH_IMAP_PORT").c_str());
  int fetched = 0;
  for (auto _ : state) {
    // The last UID is the count: the inbox was filled once, nothing expunged.
    fetched = floor_client::ImapNewUidsFloor(port, Env("QN_BENCH_USER"), Env("QN_BENCH_PASSWORD"),
                                             Count());
    if (fetched < 0) break;
  }
  if (fetched < 0) state.SkipWithError("the floor session failed");
}
BENCHMARK(BM_ImapNewUidsFloor)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Pop3FirstFetch(benchmark::State& state) {
  if (Env("QN_BENCH_POP3_PORT").empty()) return state.SkipWithError("run changed_mail_vs_floor.py");
  const int port = atoi(Env("QN_BENCH_POP3_PORT").c_str());
  std::string error;
  for (auto _ : state) {
    state.PauseTiming();
    auto folders = std::make_unique<BenchFolders>();
    CPop3Server client("127.0.0.1", port, TRUE);
    state.ResumeTiming();
    error = ListOnce(*folders, client, "inbox");
    state.PauseTiming();
    folders.reset();
    state.ResumeTiming();
    if (!error.empty()) break;
  }
  if (!error.empty()) state.SkipWithError(error.c_str());
}
BENCHMARK(BM_Pop3FirstFetch)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Pop3RetrFloor(benchmark::State& state) {
  if (Env("QN_BENCH_POP3_PORT").empty()) return state.SkipWithError("run changed_mail_vs_floor.py");
  const int port = atoi(Env("QN_BENCH_POP3_PORT").c_str());
  long long bytes = 0;
  for (auto _ : state) {
    bytes =
        floor_client::Pop3RetrFloor(port, Env("QN_BENCH_USER"), Env("QN_BENCH_PASSWORD"), Count());
    if (bytes < 0) break;
  }
  if (bytes < 0) state.SkipWithError("the floor session failed");
}
BENCHMARK(BM_Pop3RetrFloor)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
