// A message of N empty text parts (about 36 bytes each), as a hostile sender
// makes it: parsed line by line as a store does, then shown on a message page
// (a REPEAT block of inline bodies and one of attachment names) or rendered as
// HTML alone. The counter per_part is the time per part of the message as
// sent; it stays flat as N grows, and past the parts cap the page shows the
// rest as the text of one part.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/common_information.h"
#include "base/user_profile.h"
#include "bench/bench_installation.h"
#include "mail/mime/message_html_renderer.h"
#include "mail/mime/mime_entity.h"
#include "mail/mime/output_filter.h"
#include "web/page_output.h"
#include "web/template_page.h"

namespace {

const char kPage[] =
    "<HTML><BODY>\r\n"
    "<!--%REPEAT_MULTIINLINE%-->\r\n"
    "<DIV><!--%RcvMsg_InlineBody%--></DIV>\r\n"
    "<!--%REPEATDONE_%-->\r\n"
    "<!--%REPEAT_MULTIATTACH%-->\r\n"
    "<A><!--%RcvMsg_AttachName%--></A>\r\n"
    "<!--%REPEATDONE_%-->\r\n"
    "</BODY></HTML>\r\n";

class CCountingSink : public COutputFilter {
 public:
  COutputFilter* WriteText(const char* text) override {
    while (*text++) ++bytes;
    return this;
  }
  size_t bytes = 0;
};

// N parts of the type, each of lines of body text.
std::string MakeMessage(int parts, const char* type = "text/plain", int lines = 0) {
  std::string body;
  for (int i = 0; i < lines; ++i)
    body += "<p>Line of <b>mail</b> text, number " + std::to_string(i) + "</p>\r\n";
  std::string m =
      "From: a@example.jp\r\nSubject: parts\r\n"
      "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n";
  for (int i = 0; i < parts; ++i)
    m += std::string("--b\r\nContent-Type: ") + type + "\r\n\r\n" + body + "\r\n";
  return m + "--b--\r\n";
}

std::unique_ptr<CMimeEntity> Parse(const std::string& text) {
  auto message = std::make_unique<CMimeEntity>();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    message->FeedLine(text.data() + start, end - start);
    start = end + 2;
  }
  message->FinishParse();
  message->SetCacheLocation(CFolderLocation("inbox\\1"));
  return message;
}

void PerPart(benchmark::State& state, int parts) {
  state.counters["per_part"] =
      benchmark::Counter(double(state.iterations()) * parts,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Parsing and the whole message page.
void BM_ManyPartsPage(benchmark::State& state) {
  const int parts = int(state.range(0));
  const std::string text = MakeMessage(parts);
  BenchInstallation installation("msg.kpx", kPage);
  CCommonInformation information;
  const std::string settings = "/tmp/qn_many_parts_" + std::to_string(getpid()) + ".ini";
  std::ofstream(settings, std::ios::binary) << "[Settings]\r\nDisplayHtml=0\r\nUsePreTag=1\r\n";
  CStringPageOutput output;
  int kept = 0;
  for (auto _ : state) {
    std::unique_ptr<CMimeEntity> message = Parse(text);
    kept = message->GetPartCount();
    CTemplatePage page;
    page.Initialize();
    page.SetInformation(&information);
    page.SetUserName("bench");
    page.SetUserProfile(std::make_unique<CUserProfile>(settings.c_str()));
    page.SetMessage(message.get());
    output.Clear();
    if (!page.Render("msg.kpx", output)) state.SkipWithError("render failed");
  }
  std::remove(settings.c_str());
  PerPart(state, parts);
  state.counters["parts_kept"] = kept;
  state.counters["page_bytes"] = double(output.GetText().size());
}
BENCHMARK(BM_ManyPartsPage)
    ->Arg(250)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// The renderer alone on a parsed message at or below the cap.
void BM_ManyPartsRender(benchmark::State& state) {
  const int parts = int(state.range(0));
  std::unique_ptr<CMimeEntity> message = Parse(MakeMessage(parts));
  size_t written = 0;
  for (auto _ : state) {
    CCountingSink sink;
    CMessageHtmlRenderer(CFolderLocation(), CMimeEntity::kHintNone, 0, true)
        .Render(*message, &sink, false);
    written = sink.bytes;
  }
  PerPart(state, parts);
  state.counters["page_bytes"] = double(written);
}
BENCHMARK(BM_ManyPartsRender)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

// The first view of a message of N parts with a user cache (nothing kept
// from before) against the same view without one, in alternating rounds:
// the rendered-part cache must not cost a file per part. Bounds: 1,000
// parts within twice the time without the cache, 100,000 parts (parse and
// view) within 90 ms. Reports medians; a bound missed is an error.
double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Parse and render every part; base empty renders without the cache.
double FirstView(const std::string& text, const CFolderLocation& base) {
  const auto start = std::chrono::steady_clock::now();
  std::unique_ptr<CMimeEntity> message = Parse(text);
  CCountingSink sink;
  CMessageHtmlRenderer(base, CMimeEntity::kHintNone, 0, true).Render(*message, &sink, false);
  return Milliseconds(std::chrono::steady_clock::now() - start);
}

void BM_ManyPartsFirstView(benchmark::State& state) {
  const int parts = int(state.range(0));
  const int lines = int(state.range(1));
  const int rounds = 21;
  const std::string text = MakeMessage(parts, lines ? "text/html" : "text/plain", lines);
  char name[] = "/tmp/qn_first_view_XXXXXX";
  const std::string cache = mkdtemp(name);
  std::vector<double> without, with, ratios;
  for (auto _ : state) {
    for (int round = 0; round <= rounds; ++round) {
      const double plain = FirstView(text, CFolderLocation());
      const double cached = FirstView(text, CFolderLocation(cache.c_str(), "../cache"));
      std::filesystem::remove_all(cache + "/inbox");
      if (round == 0) continue;  // warms the allocator and the caches
      without.push_back(plain);
      with.push_back(cached);
      ratios.push_back(cached / plain);
    }
  }
  std::filesystem::remove_all(cache);
  const double ratio = Median(ratios);
  state.counters["no_cache_ms"] = Median(without);
  state.counters["cache_ms"] = Median(with);
  state.counters["ratio"] = ratio;
  fprintf(stderr,
          "first view of %d parts of %d lines: %.2f ms without the cache, %.2f ms with it, "
          "ratio %.2f\n",
          parts, lines, Median(without), Median(with), ratio);
  if (lines > 0) return;  // beside the bounds: for choosing the smallest part kept
  if (parts <= 1000 && ratio > 2.0) state.SkipWithError("the cache more than doubles a first view");
  if (parts >= 100000 && Median(with) > 90.0) state.SkipWithError("a first view over 90 ms");
}
BENCHMARK(BM_ManyPartsFirstView)
    ->Args({1000, 0})
    ->Args({100000, 0})
    ->Args({200, 40})
    ->Args({200, 100})
    ->Args({200, 400})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
