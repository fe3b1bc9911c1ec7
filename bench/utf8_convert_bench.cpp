// Throughput of UTF-8 mail text to Shift_JIS: the body filter line by line (as a
// part's text passes it), the converter on the whole text, and glibc iconv on
// the same input for comparison.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <random>
#include <string>
#include <vector>

#include "mail/mime/charset_filters.h"
#include "platform/charset_converter.h"
#include "platform/cp932.h"

namespace {

const size_t kTextSize = 1 << 20;

// About 1 MB of Japanese mail in UTF-8: kana and kanji with ASCII runs, lines of
// about 70 bytes; ascii is the same shape with only ASCII words.
struct Utf8Text {
  std::string whole;
  std::vector<std::string> lines;

  explicit Utf8Text(bool ascii) {
    std::mt19937 gen(42);
    while (whole.size() < kTextSize) {
      std::string sjis;
      while (sjis.size() < 48) {
        if (ascii || gen() % 4 == 0) {
          sjis += "Mail 2004 the meeting ";
          continue;
        }
        for (int n = 3 + int(gen() % 10); n > 0; --n) {
          // Hiragana, or the first kanji rows (0x889F-0x88FC, 0x8940-0x897E).
          const int code = gen() % 3 ? 0x82A0 + int(gen() % 0x52) : 0x8940 + int(gen() % 0x3F);
          sjis += char(code >> 8);
          sjis += char(code & 0xFF);
        }
      }
      lines.push_back(cp932::ToUtf8(sjis));
      whole += lines.back() + "\n";
    }
  }
};

const Utf8Text& Text(bool ascii) {
  static const Utf8Text japanese(false), english(true);
  return ascii ? english : japanese;
}

class NullSink : public COutputFilter {
 public:
  COutputFilter* WriteText(const char* text) override {
    benchmark::DoNotOptimize(text);
    return this;
  }
};

void BM_Utf8Filter_Lines(benchmark::State& state) {
  const Utf8Text& text = Text(state.range(0) != 0);
  NullSink sink;
  CCharsetToSjisFilter filter(&sink, Unmappable::kCharRef);
  filter.Open("UTF-8");
  for (auto _ : state) {
    for (const std::string& line : text.lines) filter.WriteText(line.c_str());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.whole.size()));
}
BENCHMARK(BM_Utf8Filter_Lines)->Arg(0)->Arg(1);

void BM_Utf8Converter_Whole(benchmark::State& state) {
  const Utf8Text& text = Text(state.range(0) != 0);
  CCharsetConverter converter;
  converter.Open("UTF-8");
  std::string out;
  for (auto _ : state) {
    out.clear();
    converter.Convert(text.whole.data(), text.whole.size(), out, Unmappable::kGeta);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.whole.size()));
}
BENCHMARK(BM_Utf8Converter_Whole)->Arg(0)->Arg(1);

void BM_IconvUtf8ToCp932_Whole(benchmark::State& state) {
  const Utf8Text& text = Text(state.range(0) != 0);
  iconv_t cd = iconv_open("CP932", "UTF-8");
  std::string out(text.whole.size() * 2, '\0');
  for (auto _ : state) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(text.whole.data());
    size_t inLeft = text.whole.size();
    char* op = &out[0];
    size_t outLeft = out.size();
    iconv(cd, &in, &inLeft, &op, &outLeft);
    benchmark::DoNotOptimize(out.data());
  }
  iconv_close(cd);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.whole.size()));
}
BENCHMARK(BM_IconvUtf8ToCp932_Whole)->Arg(0)->Arg(1);

}  // namespace
