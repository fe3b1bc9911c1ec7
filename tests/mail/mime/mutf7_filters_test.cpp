// Mailbox names between Shift_JIS and modified UTF-7, and the base64 stage on
// its own.
#include "mail/mime/mutf7_filters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/mail/mime/compose_test_support.h"
#include "tests/mail/mime/filter_recorder.h"

namespace {

using codectest::Call;
using codectest::FilterRecorder;
using composetest::Sjis;

// Twenty-eight kanji: 56 bytes of UTF-16, more than one 54-byte piece.
const char kKanji28[] = "一二三四五六七八九十百千万円年月日時分秒春夏秋冬東西南北";
const char kKanji28Wire[] =
    "&TgBOjE4JVttOlFFtTgNRa05dU0F2flNDTgdRhl50Zwhl5WZCUgZ50mYlWQ95y1GsZ3GJf1NXUxc-";

struct Case {
  const char* plain;  // UTF-8, converted to Shift_JIS
  const char* wire;
};

TEST(Mutf7FiltersTest, EncodesShiftJisNames) {
  const Case cases[] = {
      {"", ""},
      {"inbox", "inbox"},
      {"Work/Sub", "Work/Sub"},
      {" ~%'", " ~%'"},
      {"A&B", "A&-B"},
      {"&&", "&-&-"},
      {"日本", "&ZeVnLA-"},
      {"x日本y", "x&ZeVnLA-y"},
      {"日&", "&ZeU-&-"},
      {"日&本", "&ZeU-&-&Zyw-"},
      {"日本語のフォルダ", "&ZeVnLIqeMG4w1TCpMOswwA-"},
      {"ｱｲ", "&,3H,cg-"},
      {"a\tb\x7f", "a&AAk-b&AH8-"},
      {kKanji28, kKanji28Wire},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeMailboxNameMutf7(Sjis(c.plain)).str(), c.wire) << c.plain;
  }
}

TEST(Mutf7FiltersTest, DecodesWireNames) {
  const Case cases[] = {
      {"", ""},
      {"Work/Sub", "Work/Sub"},
      {"&", "&-"},
      {"A&B", "A&-B"},
      {"x日本y", "x&ZeVnLA-y"},
      {"日本", "&ZeVnLA"},   // no closing "-"
      {"a&", "a&"},          // "&" ends the name
      {"日", "&ZeUAAGcs-"},  // a zero unit ends the run
      {"日", "&ZeVn-"},      // an odd last byte
      {"?", "&AOk-"},        // U+00E9 is not in code page 932
      {"?x", "&2D3eAA-x"},   // a surrogate pair gives one '?'
      {"?", "&2D0-"},        // a lone surrogate
      {"", "&A-"},           // one character is no byte
      {"ｱｲ", "&,3H,cg-"},
      {kKanji28, kKanji28Wire},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeMailboxNameMutf7(c.wire).str(), Sjis(c.plain).str()) << c.wire;
  }
}

TEST(Mutf7FiltersTest, RoundTrips) {
  const char* names[] = {"inbox", "A&B&",   "日&本&&", "日本語のフォルダ/下書き",
                         "ｱｲ-ｳ",  "a\x01z", kKanji28};
  for (const char* name : names) {
    CString sjis = Sjis(name);
    EXPECT_EQ(DecodeMailboxNameMutf7(EncodeMailboxNameMutf7(sjis)).str(), sjis.str()) << name;
  }
}

// What the next filter receives: texts for direct segments (an empty one
// too), "&" and "-" as characters, base64 as bytes in pieces of 54 bytes.
TEST(Mutf7FiltersTest, EncoderCallsOnTheNextFilter) {
  FilterRecorder sink;
  CMutf7EncodeFilter filter(&sink);
  filter.WriteString(Sjis(std::string(kKanji28) + "-"));
  const std::string wire = kKanji28Wire;
  EXPECT_EQ(sink.calls, std::vector<Call>({{'T', ""},
                                           {'C', "&"},
                                           {'B', wire.substr(1, 72)},
                                           {'B', wire.substr(73, 3)},
                                           {'C', "-"},
                                           {'T', "-"}}));

  FilterRecorder empty;
  CMutf7EncodeFilter(&empty).WriteText("");
  EXPECT_EQ(empty.calls, std::vector<Call>({{'T', ""}}));
}

TEST(Mutf7FiltersTest, DecoderCallsOnTheNextFilter) {
  FilterRecorder sink;
  CMutf7DecodeFilter filter(&sink);
  filter.WriteText("a&-&ZeVnLA-b");
  EXPECT_EQ(sink.calls,
            std::vector<Call>({{'T', "a"}, {'C', "&"}, {'T', Sjis("日本").str()}, {'T', "b"}}));
}

// Only the bytes given are read: each input lies in a heap block of its own
// size with no terminator after it.
TEST(Mutf7FiltersTest, ReadsOnlyTheBytesGiven) {
  const std::string inputs[] = {"&",
                                "&ZeVnL",
                                "abc&",
                                "\x93",
                                "x\x93",
                                "&!@#$%^*()-&\x80\xff",
                                std::string("&\0\0-", 4),
                                "&&&---",
                                "\xff\xfe&-&"};
  for (const std::string& input : inputs) {
    std::unique_ptr<char[]> block(new char[input.size()]);
    std::copy(input.begin(), input.end(), block.get());
    FilterRecorder sink;
    CMutf7DecodeFilter(&sink).WriteBytes(block.get(), int(input.size()));
    CMutf7EncodeFilter(&sink).WriteBytes(block.get(), int(input.size()));
    CModifiedBase64DecodeFilter(&sink).WriteBytes(block.get(), int(input.size()));
    CModifiedBase64EncodeFilter(&sink).WriteBytes(block.get(), int(input.size()));
  }
  // A lead byte at the end has no trail byte to take.
  EXPECT_EQ(EncodeMailboxNameMutf7(CString("a\x93", 2)).str(), "a&,,0-");
}

TEST(Mutf7FiltersTest, ModifiedBase64Stage) {
  FilterRecorder encoded;
  CModifiedBase64EncodeFilter encoder(&encoded);
  encoder.WriteText("");
  encoder.WriteChar('\xff');
  encoder.WriteBytes("\xfb\xff\xbf", 3);
  encoder.WriteString(CString(std::string(55, '\0')));
  EXPECT_EQ(
      encoded.calls,
      std::vector<Call>({{'B', ",w"}, {'B', "+,+,"}, {'B', std::string(72, 'A')}, {'B', "AA"}}));

  FilterRecorder decoded;
  CModifiedBase64DecodeFilter decoder(&decoded);
  decoder.WriteText("");
  decoder.WriteChar('Z');
  decoder.WriteText("+,+,,w");
  decoder.WriteString(CString(std::string(73, 'A')));
  EXPECT_EQ(decoded.calls,
            std::vector<Call>(
                {{'B', ""}, {'B', "\xfb\xff\xbf\xff"}, {'B', std::string(54, '\0')}, {'B', ""}}));
}

}  // namespace
