// Throughput of reading a posted compose form of 20 MB with three uploaded
// files: the parse alone (fields and the spans of the files, nothing
// written), and the parse with the files made into temporary files of a
// working folder and deleted again, as a send does around its SMTP step.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "base/common_information.h"
#include "bench/bench_installation.h"
#include "send/attachment_files.h"
#include "send/pending_attachment.h"
#include "send/upload_form.h"
#include "send/upload_form_parser.h"
#include "send/user_work_folder.h"

namespace {

const char kBoundary[] = "----qnFormBoundary7MA4YWxkTrZu0gW";
constexpr size_t kFileSize = 20 * 1000 * 1000 / 3;

void AddPart(std::string& body, const std::string& disposition, const std::string& content) {
  body += std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; " + disposition +
          "\r\n\r\n" + content + "\r\n";
}

// Random file bytes: CR LF and "--" turn up in them as in real files.
const std::string& Body() {
  static const std::string body = [] {
    std::string text;
    std::mt19937 gen(7);
    for (const char* field : {"UserName", "Digest", "txToAddress", "txSubject"}) {
      AddPart(text, std::string("name=\"") + field + "\"", "value");
    }
    AddPart(text, "name=\"taMessageBody\"", std::string(4000, 'm'));
    for (int i = 0; i < 3; ++i) {
      std::string file(kFileSize, '\0');
      for (char& c : file) c = char(gen());
      AddPart(text, "name=\"flAttach\"; filename=\"file" + std::to_string(i) + ".bin\"", file);
    }
    return text + "--" + kBoundary + "--\r\n";
  }();
  return body;
}

void BM_ParseUpload(benchmark::State& state) {
  const std::string& body = Body();
  for (auto _ : state) {
    CUploadForm form;
    ParseMultipartForm(kBoundary, body.data(), body.size(), form);
    if (form.GetAttachments().size() != 3) return state.SkipWithError("files missed");
    benchmark::DoNotOptimize(form.GetAttachments().data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}
BENCHMARK(BM_ParseUpload)->Unit(benchmark::kMillisecond);

void BM_ParseAndSaveUpload(benchmark::State& state) {
  BenchInstallation installation("none.kpx", "");
  CCommonInformation information;
  if (information.GetError()) return state.SkipWithError("no installation");
  CString workFolder;
  GetUserWorkFolder(information, "bench", workFolder);
  const std::string& body = Body();
  for (auto _ : state) {
    CUploadForm form;
    ParseMultipartForm(kBoundary, body.data(), body.size(), form);
    CAttachmentFiles files("", "", workFolder);  // deletes them at the end of the round
    if (MakeAttachmentFiles(information, "bench", "", form.GetAttachments(), files.Files(),
                            files.Names())) {
      return state.SkipWithError("files not made");
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}
BENCHMARK(BM_ParseAndSaveUpload)->Unit(benchmark::kMillisecond);

}  // namespace
