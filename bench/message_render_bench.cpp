// Rendering a 1 MB Japanese multipart message as HTML with the default user
// settings (DisplayHtml 0, UsePreTag): an ISO-2022-JP text part with URLs and
// addresses, a Shift_JIS HTML part that passes the sanitiser, a base64 image
// (decoded to the cache on the first run) and an embedded message. Reports
// the message's bytes per second.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "mail/mime/message_html_renderer.h"
#include "mail/mime/mime_entity.h"
#include "mail/mime/output_filter.h"

namespace {

// Counts what reaches the page.
class CCountingSink : public COutputFilter {
 public:
  COutputFilter* WriteText(const char* text) override {
    while (*text++) ++bytes;
    return this;
  }
  size_t bytes = 0;
};

// "日本語のメールです。" in ISO-2022-JP, then in Shift_JIS.
const char kJisLine[] = "\x1b$BF|K\\8l$N%a!<%k$G$9!#\x1b(B";
const char kSjisText[] =
    "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x81\x81\x5B\x83\x8B\x82\xC5\x82\xB7\x81\x42";

std::string MakeMessage(size_t size) {
  std::string m =
      "From: a@example.jp\r\nSubject: bench\r\nContent-Type: multipart/mixed; "
      "boundary=\"b\"\r\n\r\n"
      "--b\r\nContent-Type: text/plain; charset=iso-2022-jp\r\n\r\n";
  for (int i = 0; m.size() < size * 8 / 10; ++i) {
    m += kJisLine;
    m += (i % 8 == 0) ? " http://www.example.jp/page?id=1&x=2 taro@example.jp\r\n" : " ok\r\n";
  }
  m += "--b\r\nContent-Type: text/html; charset=shift_jis\r\n\r\n";
  while (m.size() < size * 9 / 10) {
    m +=
        std::string("<p style=\"color:#333\"><b>") + kSjisText +
        "</b> <a href=\"https://example.jp/\">link</a><img src=\"x\" onerror=\"alert(1)\"></p>\r\n";
  }
  m +=
      "--b\r\nContent-Type: image/png; name=\"a.png\"\r\nContent-Transfer-Encoding: base64\r\n\r\n";
  while (m.size() < size - 200) m += std::string(76, 'Q') + "\r\n";
  m += "--b\r\nContent-Type: message/rfc822\r\n\r\nSubject: inner\r\n\r\ninner\r\n--b--\r\n";
  return m;
}

void BM_RenderMessage(benchmark::State& state) {
  const std::string text = MakeMessage(size_t(state.range(0)));
  CMimeEntity message;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    message.FeedLine(text.data() + start, end - start);
    start = end + 2;
  }
  message.FinishParse();
  message.SetCacheLocation(CFolderLocation("inbox\\1"));
  char folder[] = "/tmp/qn_render_bench_XXXXXX";
  if (!mkdtemp(folder)) state.SkipWithError("no temporary folder");
  const CFolderLocation base(folder, "../users/u/cache");
  size_t written = 0;
  for (auto _ : state) {
    CCountingSink sink;
    CMessageHtmlRenderer(base, CMimeEntity::kHintJis, 0, true).Render(message, &sink, false);
    written = sink.bytes;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  state.counters["page_bytes"] = double(written);
  std::system((std::string("rm -rf ") + folder).c_str());
}
BENCHMARK(BM_RenderMessage)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
