// Re-output of a message: HTML-escaped lines for forms, and CR LF lines for
// stream files, raw or decoded.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "entity_test_support.h"
#include "mail/mime/charset_filters.h"
#include "mail/mime/mime_entity.h"

namespace {

using mimetest::Feed;
using mimetest::LoadFixture;
using mimetest::RecordingSink;

const char kSjisA[] = "\x82\xA0";       // "あ" (base64 of its ISO-2022-JP form in headers)
// The charset cases turn both kJisI and kEucI into kSjisI, so these three constants are one
// character in three encodings.
const char kJisI[] = "\x1b$B$$\x1b(B";  // "い" in ISO-2022-JP
const char kEucI[] = "\xA4\xA4";
const char kSjisI[] = "\x82\xA2";

// The hint parameter comes before flags in WriteMessage. Each test here reads the sink's calls
// back as a single string.
std::string Written(CMimeEntity& message, int flags, int hint = CMimeEntity::kHintNone) {
  RecordingSink sink;
  message.WriteMessage(&sink, hint, flags);
  return sink.Joined();
}

// Received and Status are dropped by name in any case ("status"), unless kKeepAllHeaders is also
// set. Without kWriteBody, the output stops after the blank CRLF line that ends the header.
TEST(MimeOutput, HeadersLeaveOutReceivedAndStatusUnlessAllAreKept) {
  CMimeEntity message;
  Feed(message, "Received: from x\nSubject: s\nstatus: RO\n\nbody\n");
  EXPECT_EQ(Written(message, CMimeEntity::kWriteHeaders), "Subject: s\r\n\r\n");
  EXPECT_EQ(Written(message, CMimeEntity::kWriteHeaders | CMimeEntity::kKeepAllHeaders),
            "Received: from x\r\nSubject: s\r\nstatus: RO\r\n\r\n");
}

// The characters <, >, & and " are escaped in both header and body, and each LF-ended input line
// is written with CR LF.
TEST(MimeOutput, TextIsEscapedAndEndsInCrLf) {
  CMimeEntity message;
  Feed(message, "Subject: <b>\n\na<b&\"c\n");
  EXPECT_EQ(Written(message, CMimeEntity::kWriteHeaders | CMimeEntity::kWriteBody),
            "Subject: &lt;b&gt;\r\n\r\na&lt;b&amp;&quot;c\r\n");
}

// Without kWholeStructure, the preamble and the octet-stream part are left out. The first text
// part keeps its boundary line and header, and it is followed by the closing boundary and the
// epilogue.
TEST(MimeOutput, WithoutStructureOnlyTheFirstTextPart) {
  CMimeEntity message;
  Feed(message, LoadFixture("multipart.eml"));
  EXPECT_EQ(Written(message, CMimeEntity::kWriteBody),
            "--=_b1\r\n"
            "Content-Type: text/plain; charset=us-ascii\r\n\r\n"
            "first part\r\nline two\r\n"
            "--=_b1--\r\n"
            "epilogue line\r\n");
}

// A part with no Content-Type counts as text, and type names match in any case (TEXT/plain). A
// text/plain part with an attachment disposition is skipped just as the image part is.
TEST(MimeOutput, AllTextPartsSkipAttachments) {
  CMimeEntity message;
  Feed(message,
       "Content-Type: multipart/mixed; boundary=q\n\n--q\n\none\n"
       "--q\nContent-Type: text/plain\nContent-Disposition: attachment; filename=a.txt\n"
       "Content-Transfer-Encoding: 7bit\n\nattached\n"
       "--q\nContent-Type: image/gif\n\nGIF\n--q\nContent-Type: TEXT/plain\n\ntwo\n--q--\n");
  message.SetCacheLocation(CFolderLocation(CString("id")));
  EXPECT_EQ(Written(message, CMimeEntity::kWriteBody | CMimeEntity::kAllTextParts),
            "--q\r\n\r\none\r\n--q\r\nContent-Type: TEXT/plain\r\n\r\ntwo\r\n--q--\r\n");
}

TEST(MimeOutput, WholeStructureWritesEveryPart) {
  CMimeEntity message;
  Feed(message, LoadFixture("multipart.eml"));
  // Every part keeps its header, and bodies are written as stored, so the base64 stays encoded.
  // Quotes inside header parameters are escaped too.
  EXPECT_EQ(Written(message, CMimeEntity::kWriteBody | CMimeEntity::kWholeStructure),
            "This is the preamble.\r\n"
            "--=_b1\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\n"
            "first part\r\nline two\r\n"
            "--=_b1\r\nContent-Type: application/octet-stream; name=&quot;data.bin&quot;\r\n"
            "Content-Transfer-Encoding: base64\r\n\r\nAAECAw==\r\n"
            "--=_b1--\r\nepilogue line\r\n");
}

TEST(MimeOutput, EmbeddedMessageIsParsedAndDecoded) {
  CMimeEntity message;
  Feed(message, LoadFixture("rfc822.eml"));
  // GetPart indexes from zero, so part 1 is the message/rfc822 part. With kWriteEmbedded, its body
  // lines are parsed as a message, and that message's encoded Subject is decoded.
  const std::string out = Written(*message.GetPart(1), CMimeEntity::kWriteEmbedded);
  EXPECT_EQ(out, std::string("Content-Type: message/rfc822\r\n\r\n"
                             "From: b@example.jp\r\nSubject: ") +
                     kSjisA + "\r\nContent-Type: text/plain\r\n\r\ninner body\r\n");
}

// The hint is passed to WriteMessage and only matters when the type gives no usable charset.
struct CharsetCase {
  const char* name;
  std::string headers;
  int hint;
  std::string body;
  std::string expected;
};

class CharsetOutputCases : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(CharsetOutputCases, BodyIsConverted) {
  CMimeEntity message;
  Feed(message, GetParam().headers + "\n\n" + GetParam().body + "\n");
  EXPECT_EQ(Written(message, CMimeEntity::kWriteBody, GetParam().hint),
            GetParam().expected + "\r\n");
}

// A named charset overrides the hint. euc-jp here is read as JIS input, and us-ascii leaves the
// bytes alone even with hint 2. A text type without a charset follows hint 3 as EUC. With no
// Content-Type at all, hint 0 converts nothing while hint 1 converts JIS. Non-text types are never
// converted.
INSTANTIATE_TEST_SUITE_P(
    Charsets, CharsetOutputCases,
    ::testing::Values(
        CharsetCase{"NamedJis", "Content-Type: text/plain; charset=ISO-2022-JP", 0, kJisI, kSjisI},
        CharsetCase{"NamedEucReadAsJis", "Content-Type: text/plain; charset=euc-jp", 0, kJisI,
                    kSjisI},
        CharsetCase{"XEuc", "Content-Type: text/plain; charset=x-euc", 0, kEucI, kSjisI},
        CharsetCase{"UsAsciiUnconverted", "Content-Type: text/plain; charset=us-ascii", 2, kJisI,
                    kJisI},
        CharsetCase{"HintEuc", "Content-Type: text/plain", 3, kEucI, kSjisI},
        CharsetCase{"HintNone", "Subject: x", 0, kJisI, kJisI},
        CharsetCase{"HintSjisUsesJis", "Subject: x", 1, kJisI, kSjisI},
        CharsetCase{"NonTextUnconverted", "Content-Type: application/x-thing; charset=iso-2022-jp",
                    2, kJisI, kJisI}),
    [](const ::testing::TestParamInfo<CharsetCase>& info) { return info.param.name; });

TEST(MimeOutput, CharsetFilterKinds) {
  RecordingSink sink;
  CMimeEntity embedded;
  Feed(embedded, "Content-Type: message/rfc822\n\n");
  // The caller owns the returned filter. A message/rfc822 entity with hint 3 gets the EUC filter,
  // while an entity with an empty header and hint 4 gets null.
  std::unique_ptr<COutputFilter> filter(embedded.CreateCharsetFilter(&sink, 3));
  EXPECT_NE(dynamic_cast<CEucToSjisFilter*>(filter.get()), nullptr);
  CMimeEntity untyped;
  Feed(untyped, "\n");
  EXPECT_EQ(std::unique_ptr<COutputFilter>(untyped.CreateCharsetFilter(&sink, 4)), nullptr);
}

// The stored body is written unconverted, and the unfinished last part still ends with a closing
// "--m--" line. Header quotes are HTML-escaped here as well.
TEST(MimeOutput, RawMessageKeepsBodyAsStored) {
  CMimeEntity message;
  Feed(message, LoadFixture("missing_close.eml"));
  RecordingSink sink;
  message.WriteRawMessage(&sink, CMimeEntity::kWriteHeaders | CMimeEntity::kWriteBody);
  EXPECT_EQ(sink.Joined(),
            "Content-Type: multipart/mixed; boundary=&quot;m&quot;\r\n\r\n"
            "--m\r\nContent-Type: text/plain\r\n\r\nfirst\r\n"
            "--m\r\nContent-Type: text/plain\r\n\r\nlast part\r\nwithout its end\r\n--m--\r\n");
}

// With true, WriteToStream writes each fixture back byte for byte, including its preamble, nested
// parts and embedded message.
TEST(MimeOutput, RawStreamReproducesTheMessage) {
  for (const char* fixture : {"multipart.eml", "nested.eml", "rfc822.eml"}) {
    CMimeEntity message;
    const std::string text = LoadFixture(fixture);
    Feed(message, text);
    std::ostringstream out;
    message.WriteToStream(out, true);
    EXPECT_EQ(out.str(), text) << fixture;
  }
}

// With false, the encoded header word and the JIS body are converted, and the folded " X" line
// stays a line of its own.
TEST(MimeOutput, DecodedStreamConvertsHeadersAndBody) {
  CMimeEntity message;
  Feed(message, std::string("Subject: =?ISO-2022-JP?B?GyRCJCIbKEI=?=\n X\n\n") + kJisI + "\n");
  std::ostringstream decoded;
  message.WriteToStream(decoded, false);
  EXPECT_EQ(decoded.str(), std::string("Subject: ") + kSjisA + "\r\n X\r\n\r\n" + kSjisI + "\r\n");
  // WriteBodyToStream writes the body alone, and with true it leaves the JIS bytes unconverted.
  std::ostringstream raw;
  message.WriteBodyToStream(raw, true);
  EXPECT_EQ(raw.str(), std::string(kJisI) + "\r\n");
}

}  // namespace
