// libFuzzer target for the transfer decoders: the first byte picks base64,
// quoted-printable, uuencode (plain or inline with its "begin" line), xxencode
// or BinHex; the rest are the body lines as the decoding chain gets them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bench/fuzz/fuzz_support.h"
#include "mail/mime/base64_decoder.h"
#include "mail/mime/binhex_decoder.h"
#include "mail/mime/inline_decoders.h"
#include "mail/mime/output_filter.h"
#include "mail/mime/qp_decoder.h"
#include "mail/mime/uu_decoder.h"
#include "mail/mime/xx_decoder.h"
#include "platform/types.h"

namespace {

// Counts the decoded bytes, so that a decoder's output is really read.
class CCountingSink : public COutputFilter {
 public:
  // Adds bytes up to the terminating NUL.
  COutputFilter* WriteText(const char* text) override {
    while (*text) m_sum += uint8_t(*text++);
    return this;
  }
  COutputFilter* WriteChar(char c) override {
    m_sum += uint8_t(c);
    return this;
  }
  COutputFilter* WriteBytes(const void* bytes, int count) override {
    for (int i = 0; i < count; ++i) m_sum += static_cast<const uint8_t*>(bytes)[i];
    return this;
  }
  // Because the sum is volatile, the additions cannot be dropped as unused.
  volatile size_t m_sum = 0;
};

// The sink is declared before the filter, so it is destroyed after it. Each text line is written
// as a NUL-terminated string, and Finish is called once after the last line.
template <typename Filter>
void Decode(const uint8_t* data, size_t size) {
  CCountingSink sink;
  Filter filter(&sink);
  fuzz::ForEachTextLine(data, size, [&](const char* line) { filter.WriteText(line); });
  filter.Finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // Selectors 0 to 4 each pick one decoder, and both 5 and 6 fall to the BinHex default. For
  // example, a first byte of 12 gives 5 (BinHex), and 7 gives 0 (base64).
  const unsigned pick = data[0] % 7;
  // The selector byte is dropped, so the decoders see only the rest.
  ++data;
  --size;
  switch (pick) {
    case 0:
      Decode<CBase64DecodeFilter>(data, size);
      break;
    case 1: {
      Decode<CQuotedPrintableDecodeFilter>(data, size);
      std::string out;
      // Besides the filter, the remaining bytes go as one block, newlines included, with their
      // explicit size.
      DecodeQuotedPrintableLine(reinterpret_cast<const char*>(data), size, out);
      break;
    }
    case 2: {
      Decode<CUudecodeFilter>(data, size);
      // The per-line decoder gets each raw line with its length and a 64-byte output buffer.
      BYTE out[64];
      fuzz::ForEachLine(data, size,
                        [&](const char* line, size_t length) { DecodeUuLine(line, length, out); });
      break;
    }
    case 3: {
      Decode<CInlineUudecodeFilter>(data, size);
      std::string name;
      fuzz::ForEachTextLine(data, size, [&](const char* line) {
        // The same name string is reused for every line.
        CInlineUudecodeFilter::ParseBeginLine(line, &name);
      });
      break;
    }
    case 4: {
      Decode<CXxdecodeFilter>(data, size);
      BYTE out[64];
      fuzz::ForEachLine(data, size,
                        [&](const char* line, size_t length) { DecodeXxLine(line, length, out); });
      break;
    }
    default: {
      Decode<CBinHexDecodeFilter>(data, size);
      fuzz::ForEachLine(data, size, [&](const char* line, size_t length) {
        // The result is discarded; only the parsing of each line is exercised.
        CBinHexDecoder::IsStartLine(line, length);
      });
      break;
    }
  }
  return 0;
}
