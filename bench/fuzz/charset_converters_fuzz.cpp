// libFuzzer target for the charset converters: the first byte picks one
// (ISO-2022-JP, EUC-JP, Shift_JIS to JIS, UTF-8 and other iconv charsets
// to code page 932, modified UTF-7 mailbox names both ways), the rest is
// the text, line by line as the filters get it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bench/fuzz/discard_sink.h"
#include "bench/fuzz/fuzz_support.h"
#include "mail/mime/charset_euc.h"
#include "mail/mime/charset_filters.h"
#include "mail/mime/charset_jis.h"
#include "mail/mime/kana_widening.h"
#include "mail/mime/mutf7_filters.h"
#include "mail/mime/sjis_to_jis.h"
#include "platform/charset_converter.h"

namespace {

// Charsets mail names, stateful and multi-byte ones among them.
const char* const kCharsets[] = {"UTF-8",        "UTF-7",     "ISO-8859-1", "ISO-2022-KR",
                                 "GB2312",       "BIG5",      "UTF-16",     "UTF-16LE",
                                 "KOI8-R",       "EUC-KR",    "GB18030",    "ISO-2022-JP-2",
                                 "WINDOWS-1252", "SHIFT_JIS", "EUC-JP",     "UTF-32"};

// Feeds the text one NUL-terminated line at a time with LF and CR LF endings stripped, then calls
// Finish so a filter can flush any state it still holds at the end of the input.
void ThroughFilter(COutputFilter& filter, const uint8_t* data, size_t size) {
  fuzz::ForEachTextLine(data, size, [&](const char* line) { filter.WriteText(line); });
  filter.Finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An empty input returns at once, since the first byte is needed to choose a converter; the text
  // that follows may be empty.
  if (size < 1) return 0;
  const unsigned pick = data[0];
  ++data;
  --size;
  const std::string text(reinterpret_cast<const char*>(data), size);
  CDiscardSink sink;
  // The low three bits choose the case: 3 and 4 share the charset case, and 7 falls to default.
  switch (pick % 8) {
    case 0: {
      std::string converted;
      ConvertJisToSjis(text.data(), text.size(), converted);
      std::string inPlace = text;
      JisToSjis(inPlace);
      CJisToSjisFilter filter(&sink);
      ThroughFilter(filter, data, size);
      break;
    }
    case 1: {
      std::string converted;
      ConvertEucToSjis(text.data(), text.size(), converted);
      CEucToSjisFilter filter(&sink);
      ThroughFilter(filter, data, size);
      break;
    }
    case 2: {
      CString sjis(text);
      SjisToJis(sjis);
      CString kana(text);
      ToFullWidthKana(kana);
      break;
    }
    case 3:
    case 4: {
      // The higher bits of the same byte set the unmappable handling and the charset. For example,
      // pick 0xA3 (163) gives 163 % 8 = 3, (163 >> 3) % 3 = 20 % 3 = 2, and 163 >> 4 = 10, which
      // is "GB18030". The value of pick >> 4 is at most 15, so the index always falls inside the
      // 16 names.
      const Unmappable how = Unmappable((pick >> 3) % 3);
      CCharsetToSjisFilter filter(&sink, how);
      // The filter runs only if the charset opens; a name that is refused skips it.
      if (filter.Open(kCharsets[(pick >> 4) % 16])) ThroughFilter(filter, data, size);
      CCharsetConverter converter;
      // A separate converter with the same charset and handling converts the whole buffer in one
      // call, next to the line-by-line path above.
      if (converter.Open(kCharsets[(pick >> 4) % 16])) {
        std::string out;
        converter.Convert(text.data(), text.size(), out, how);
      }
      break;
    }
    case 5: {
      // Cases 5 and 6 apply the two directions in opposite orders, so each one gets raw input.
      const CString name = DecodeMailboxNameMutf7(CString(text));
      EncodeMailboxNameMutf7(name);
      break;
    }
    case 6: {
      const CString wire = EncodeMailboxNameMutf7(CString(text));
      DecodeMailboxNameMutf7(wire);
      CModifiedBase64DecodeFilter filter(&sink);
      // Unlike ThroughFilter, this passes all bytes in one call, NULs and line breaks included.
      filter.WriteBytes(text.data(), int(text.size()));
      break;
    }
    default: {
      CMutf7DecodeFilter filter(&sink);
      filter.WriteBytes(text.data(), int(text.size()));
      CMutf7EncodeFilter encode(&sink);
      encode.WriteBytes(text.data(), int(text.size()));
      break;
    }
  }
  return 0;
}
