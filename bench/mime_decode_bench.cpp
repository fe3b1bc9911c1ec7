// Throughput of the charset converters (against glibc iconv to CP932 on the
// same input) and of the base64 and quoted-printable transfer decoders.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <random>
#include <string>
#include <vector>

#include "mail/mime/base64.h"
#include "mail/mime/base64_decoder.h"
#include "mail/mime/charset_euc.h"
#include "mail/mime/charset_jis.h"
#include "mail/mime/output_filter.h"
#include "mail/mime/qp_decoder.h"

namespace {

// Target size of each generated input; the loops stop once they reach it, so inputs end slightly
// past 1 MiB.
const size_t kTextSize = 1 << 20;

// About 1 MB of Japanese mail text, the same characters in ISO-2022-JP and
// EUC-JP: kana and kanji with short ASCII runs, lines of about 70 bytes.
struct JapaneseText {
  std::string jis, euc;
  std::vector<std::string> jisLines, eucLines;

  JapaneseText() {
    // The fixed seed makes the text, and so every run's input, the same.
    std::mt19937 gen(42);
    while (jis.size() < kTextSize) {
      std::string jisLine, eucLine;
      // A line grows until it holds at least 64 bytes of ISO-2022-JP. One time in six, the next
      // piece is an ASCII word, written alike in both encodings.
      while (jisLine.size() < 64) {
        if (gen() % 6 == 0) {
          std::string word = "Mail 2004 ";
          jisLine += word;
          eucLine += word;
          continue;
        }
        // Only the JIS text shifts each run of two-byte characters in and out with escapes. EUC-JP
        // marks the characters by setting the high bit of both bytes, so row 0x24, cell 0x22
        // becomes 0xA4 0xA2.
        jisLine += "\x1B$B";
        for (int n = 3 + int(gen() % 10); n > 0; --n) {
          // Kana rows, or the kanji rows 0x30-0x4E, whose cells are all assigned.
          int row = gen() % 3 ? 0x24 + int(gen() % 2) : 0x30 + int(gen() % 31);
          // Cells run from 0x21 to 0x72 in the kana rows and from 0x21 to 0x7E in the kanji rows;
          // two characters in three are kana.
          int cell = 0x21 + int(gen() % (row < 0x30 ? 0x52 : 0x5E));
          jisLine += char(row);
          jisLine += char(cell);
          eucLine += char(row | 0x80);
          eucLine += char(cell | 0x80);
        }
        jisLine += "\x1B(B";
      }
      jisLines.push_back(jisLine);
      eucLines.push_back(eucLine);
      // The whole texts keep a newline after each line; the line vectors hold the lines without
      // it.
      jis += jisLine + "\n";
      euc += eucLine + "\n";
    }
  }
};

const JapaneseText& Text() {
  // Built once, by the first benchmark that asks, and shared by all of them.
  static const JapaneseText text;
  return text;
}

// Line by line, as the charset filters convert: into one reused buffer.
void ByLine(benchmark::State& state, const std::vector<std::string>& lines, size_t bytes,
            long (*convert)(const char*, size_t, char*)) {
  // One 4096-byte buffer is reused for every line; each generated line is under 100 bytes.
  std::vector<char> out(4096);
  for (auto _ : state) {
    for (const std::string& line : lines) {
      benchmark::DoNotOptimize(convert(line.data(), line.size(), out.data()));
    }
  }
  // Bytes are counted as the whole text's size, so the Lines and Whole rates of one encoding
  // compare directly.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void Whole(benchmark::State& state, const std::string& text,
           bool (*convert)(const char*, size_t, std::string&)) {
  // The output string is kept across iterations and handed to the converter each time.
  std::string out;
  for (auto _ : state) {
    convert(text.data(), text.size(), out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_JisToSjis_Lines(benchmark::State& state) {
  ByLine(state, Text().jisLines, Text().jis.size(), ConvertJisToSjis);
}
void BM_JisToSjis_Whole(benchmark::State& state) {
  Whole(state, Text().jis, ConvertJisToSjis);
}
void BM_EucToSjis_Lines(benchmark::State& state) {
  ByLine(state, Text().eucLines, Text().euc.size(), ConvertEucToSjis);
}
void BM_EucToSjis_Whole(benchmark::State& state) {
  Whole(state, Text().euc, ConvertEucToSjis);
}

// glibc iconv to CP932, the reference: one converter, reset for each text.
class Iconv {
 public:
  // Converts from the named encoding to CP932.
  explicit Iconv(const char* from) : m_cd(iconv_open("CP932", from)) {}
  ~Iconv() { iconv_close(m_cd); }
  void Convert(const std::string& in, std::string& out) {
    // Room for twice the input plus 16 bytes. ol counts the space left unused, which the final
    // resize trims away.
    out.resize(in.size() * 2 + 16);
    char* ip = const_cast<char*>(in.data());
    char* op = &out[0];
    size_t il = in.size(), ol = out.size();
    // Null arguments return the converter to its initial shift state, so a text that ends in JIS X
    // 0208 mode cannot carry into the next one.
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    iconv(m_cd, &ip, &il, &op, &ol);
    out.resize(out.size() - ol);
  }

 private:
  iconv_t m_cd;
};

void IconvLines(benchmark::State& state, const char* from, const std::vector<std::string>& lines,
                size_t bytes) {
  // One converter serves every line, reset inside Convert before each.
  Iconv cd(from);
  std::string out;
  for (auto _ : state) {
    for (const std::string& line : lines) {
      cd.Convert(line, out);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void IconvWhole(benchmark::State& state, const char* from, const std::string& text) {
  Iconv cd(from);
  std::string out, ours;
  // Both sides must convert the whole text for the comparison to mean anything.
  cd.Convert(text, out);
  // Our converter is picked by the same name passed to iconv: EUC-JP, or otherwise ISO-2022-JP.
  bool same = std::string(from) == "EUC-JP" ? ConvertEucToSjis(text.data(), text.size(), ours)
                                            : ConvertJisToSjis(text.data(), text.size(), ours);
  // Checked once, before the timed loop.
  if (!same || ours != out) state.SkipWithError("iconv and our converter disagree");
  for (auto _ : state) {
    cd.Convert(text, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_IconvJisToCp932_Lines(benchmark::State& state) {
  IconvLines(state, "ISO-2022-JP", Text().jisLines, Text().jis.size());
}
void BM_IconvJisToCp932_Whole(benchmark::State& state) {
  IconvWhole(state, "ISO-2022-JP", Text().jis);
}
void BM_IconvEucToCp932_Lines(benchmark::State& state) {
  IconvLines(state, "EUC-JP", Text().eucLines, Text().euc.size());
}
void BM_IconvEucToCp932_Whole(benchmark::State& state) {
  IconvWhole(state, "EUC-JP", Text().euc);
}

// The end of a decode chain: counts what arrives.
class NullSink : public COutputFilter {
 public:
  // Only adds to a count, so the sink's share of the time stays small beside the decoder's.
  COutputFilter* WriteBytes(const void* bytes, int count) override {
    total += size_t(count);
    return this;
  }
  size_t total = 0;
};

std::vector<std::string> Base64Lines() {
  std::mt19937 gen(1);
  // One MiB of random bytes from a fixed seed, encoded and cut into lines of 76 characters, the
  // last possibly shorter.
  std::string bytes(kTextSize, '\0');
  for (char& c : bytes) c = char(gen());
  CString encoded;
  Base64Encode(bytes.data(), int(bytes.size()), encoded);
  std::vector<std::string> lines;
  for (int i = 0; i < encoded.GetLength(); i += 76) lines.push_back(encoded.str().substr(i, 76));
  return lines;
}

// Quoted-printable as mail has it: words of ASCII and words of Japanese in
// UTF-8 (every byte escaped), soft line breaks at 76 characters. With
// random=true, single escaped bytes are scattered at random instead: the worst
// case for branch prediction.
std::vector<std::string> QuotedPrintableLines(bool random) {
  std::mt19937 gen(2);
  const char hex[] = "0123456789ABCDEF";
  std::vector<std::string> lines;
  std::string line;
  size_t total = 0;
  // Writes one byte as '=' and two uppercase hex digits, so 0xE3 becomes =E3.
  auto escape = [&](unsigned char c) {
    line += '=';
    line += hex[c >> 4];
    line += hex[c & 15];
  };
  while (total < kTextSize) {
    if (random) {
      // Random mode: two characters in three are lowercase letters; the rest are single bytes from
      // 0x80 to 0xFF, and these are always escaped.
      unsigned char c = gen() % 3 ? 'a' + gen() % 26 : 0x80 + gen() % 128;
      if (c < 0x80)
        line += char(c);
      else
        escape(c);
    } else if (gen() % 2) {
      // A word of 2 to 9 lowercase letters, then a space.
      for (int n = 2 + int(gen() % 8); n > 0; --n) line += char('a' + gen() % 26);
      line += ' ';
    } else {
      // Between 2 and 7 hiragana, each written as three escaped UTF-8 bytes, nine characters in
      // all: code 0x3042 gives E3 81 82, written =E3=81=82.
      for (int n = 2 + int(gen() % 6); n > 0; --n) {
        unsigned code = 0x3041 + gen() % 0x50;  // hiragana in UTF-8
        escape(0xE0 | (code >> 12));
        escape(0x80 | ((code >> 6) & 0x3F));
        escape(0x80 | (code & 0x3F));
      }
    }
    // A line is closed once it holds 72 or more characters, after the whole piece that crossed the
    // mark. The trailing '=' is a soft break, and the total counts it.
    if (line.size() >= 72) {
      lines.push_back(line + "=");
      total += line.size() + 1;
      line.clear();
    }
  }
  return lines;
}

template <typename Decoder>
void DecodeLines(benchmark::State& state, const std::vector<std::string>& lines) {
  // The reported size leaves out line breaks, since the lines are passed without them.
  size_t bytes = 0;
  for (const std::string& line : lines) bytes += line.size();
  for (auto _ : state) {
    // Each iteration starts from a new sink and decoder; the inner scope destroys the decoder
    // before the total is read.
    NullSink sink;
    {
      Decoder decoder(&sink);
      for (const std::string& line : lines) decoder.WriteText(line.c_str());
      // Ends the input after the last line.
      decoder.Finish();
    }
    benchmark::DoNotOptimize(sink.total);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_Base64Decode(benchmark::State& state) {
  // Static, so the input is generated once, outside any timed loop.
  static const std::vector<std::string> lines = Base64Lines();
  DecodeLines<CBase64DecodeFilter>(state, lines);
}

void BM_QuotedPrintableDecode(benchmark::State& state) {
  static const std::vector<std::string> lines = QuotedPrintableLines(false);
  DecodeLines<CQuotedPrintableDecodeFilter>(state, lines);
}

void BM_QuotedPrintableDecode_RandomEscapes(benchmark::State& state) {
  // The same decoder on scattered single escapes, for comparison with the word-shaped input.
  static const std::vector<std::string> lines = QuotedPrintableLines(true);
  DecodeLines<CQuotedPrintableDecodeFilter>(state, lines);
}

}  // namespace

// Each converter is registered beside its iconv reference on the same input, so their results
// print next to each other.
BENCHMARK(BM_JisToSjis_Lines);
BENCHMARK(BM_IconvJisToCp932_Lines);
BENCHMARK(BM_JisToSjis_Whole);
BENCHMARK(BM_IconvJisToCp932_Whole);
BENCHMARK(BM_EucToSjis_Lines);
BENCHMARK(BM_IconvEucToCp932_Lines);
BENCHMARK(BM_EucToSjis_Whole);
BENCHMARK(BM_IconvEucToCp932_Whole);
BENCHMARK(BM_Base64Decode);
BENCHMARK(BM_QuotedPrintableDecode);
BENCHMARK(BM_QuotedPrintableDecode_RandomEscapes);
