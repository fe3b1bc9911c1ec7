// Attachment file names and the cache locations of decoded parts.
#include <gtest/gtest.h>

#include <string>

#include "base/served_cache_name.h"
#include "entity_test_support.h"
#include "mail/mime/attachment_file_name.h"
#include "mail/mime/encoded_file_name.h"
#include "mail/mime/inline_file_name.h"
#include "mail/mime/mime_entity.h"

namespace {

using mimetest::Feed;
using mimetest::LoadFixture;

struct NameCase {
  const char* name;
  std::string headers;
  std::string expected;
};

class AttachmentNameCases : public ::testing::TestWithParam<NameCase> {};

// The two newlines end the last header line and add the blank line that closes the headers; the
// part has no body.
TEST_P(AttachmentNameCases, GetAttachmentName) {
  CMimeEntity part;
  Feed(part, GetParam().headers + "\n\n");
  EXPECT_EQ(part.GetAttachmentName().str(), GetParam().expected);
}

const std::string kLongStem(300, 'n');
const std::string kSeikyu = "\x90\xBF\x8B\x81";  // two kanji in Shift_JIS

INSTANTIATE_TEST_SUITE_P(
    Names, AttachmentNameCases,
    ::testing::Values(
        NameCase{"FilenameFirst",
                 "Content-Type: application/pdf; name=b.pdf\n"
                 "Content-Disposition: attachment; filename=\"a.pdf\"",
                 "a.pdf"},
        NameCase{"NameParameter", "Content-Type: application/pdf; name=\"b.pdf\"", "b.pdf"},
        NameCase{"Description", "Content-Type: application/pdf\nContent-Description: c.pdf",
                 "c.pdf"},
        NameCase{"PathReducedToLastComponent",
                 "Content-Type: application/octet-stream; name=\"..\\..\\x.exe\"", "x.exe"},
        NameCase{"ColonAndSlashAreSeparators",
                 "Content-Type: application/octet-stream; name=\"c:/dir/y.exe\"", "y.exe"},
        NameCase{"DotsOnlyFallsBack", "Content-Type: application/octet-stream; name=\"..\"",
                 "attach.dat"},
        NameCase{"EncodedWordDecoded",
                 "Content-Type: application/pdf; name=\"=?ISO-2022-JP?B?GyRCJCIbKEI=?=.pdf\"",
                 "\x82\xA0.pdf"},
        // 0x95 0x5C is one character: its trail byte is not a separator.
        NameCase{"DoubleByteTrailKept", "Content-Type: text/plain; name=\"\x95\\.txt\"",
                 "\x95\\.txt"},
        NameCase{"ControlBytesReplaced",
                 "Content-Type: application/pdf; name=\"=?ISO-2022-JP?B?YQFi?=\"", "a_b"},
        // RFC 2231: charset'language'percent-encoded, in numbered sections.
        NameCase{"ExtendedUtf8",
                 "Content-Disposition: attachment; filename*=UTF-8''%E8%AB%8B%E6%B1%82.pdf",
                 kSeikyu + ".pdf"},
        NameCase{"ExtendedContinuations",
                 "Content-Type: application/pdf; name*0*=utf-8'ja'%E8%AB%8B;\n"
                 " name*1*=%E6%B1%82; name*2=.pdf",
                 kSeikyu + ".pdf"},
        NameCase{"ExtendedSectionsOutOfOrder",
                 "Content-Disposition: attachment; filename*1=b.pdf; filename*0=a", "ab.pdf"},
        NameCase{"ExtendedGapEndsTheName", "Content-Type: application/pdf; name*0=a; name*2=c",
                 "a"},
        NameCase{"ExtendedBeforePlain",
                 "Content-Disposition: attachment; filename=\"p.pdf\"; filename*=UTF-8''x.pdf",
                 "x.pdf"},
        NameCase{"ExtendedLatin1Unmappable",
                 "Content-Disposition: attachment; filename*=iso-8859-1'fr'caf%E9.txt",
                 "caf\x81\xAC.txt"},
        // Wave dash, em dash (whose trail byte is '\') and pound sign as typed
        // on a phone.
        NameCase{"ExtendedTypedOnPhones",
                 "Content-Disposition: attachment; filename*=UTF-8''a%E3%80%9C%E2%80%94%C2%A3.txt",
                 "a\x81\x60\x81\x5C\x81\x92.txt"},
        NameCase{"ExtendedUnknownCharsetKeepsBytes",
                 "Content-Type: application/pdf; name*=x-none''a%41.txt", "aA.txt"},
        NameCase{"ExtendedBadPercentKept", "Content-Type: application/pdf; name*=UTF-8''a%G1%4",
                 "a%G1%4"},
        NameCase{"ExtendedTraversalReduced",
                 "Content-Disposition: attachment; filename*=UTF-8''..%2F..%5Cx", "x"},
        NameCase{"ExtendedDotsFallBack", "Content-Type: application/pdf; name*=UTF-8''%2E%2E",
                 "attach.dat"},
        NameCase{"ExtendedControlBytesReplaced",
                 "Content-Type: application/pdf; name*=UTF-8''a%01b%0Dc%00d", "a_b_c_d"},
        NameCase{"ExtendedSectionNumberBounded",
                 "Content-Type: application/pdf; name*0=a; name*0001=b; name*99999=c", "a"},
        NameCase{"LongNameKeepsExtension",
                 "Content-Type: application/pdf; name=" + kLongStem + ".pdf",
                 std::string(236, 'n') + ".pdf"},
        NameCase{"DefaultHtml", "Content-Type: text/html", "attach.htm"},
        NameCase{"DefaultText", "Content-Type: text/enriched", "attach.txt"},
        NameCase{"DefaultJpeg", "Content-Type: image/JPEG", "attach.jpg"},
        NameCase{"DefaultPng", "Content-Type: image/x-png", "attach.png"},
        // Not shown inline as bytes: an image type we cannot show is a file.
        NameCase{"DefaultOtherImage", "Content-Type: image/bmp", "attach.dat"},
        NameCase{"DefaultOther", "Content-Type: audio/basic", "attach.dat"},
        NameCase{"NoContentType", "Subject: x", "attach.dat"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.name; });

TEST(AttachmentFileName, RefusesEmptyAndDotNames) {
  EXPECT_EQ(MakeAttachmentFileName(""), "");
  EXPECT_EQ(MakeAttachmentFileName("."), "");
  // A path whose last component is ".." leaves nothing, just as a trailing slash does.
  EXPECT_EQ(MakeAttachmentFileName("a\\.."), "");
  EXPECT_EQ(MakeAttachmentFileName("dir/"), "");
  // A leading dot becomes '_', as ".htaccess" shows below, so "..x" gives "_.x".
  EXPECT_EQ(MakeAttachmentFileName("..x"), "_.x");
}

// Names of the files the server never hands out (message caches, download
// files, indexes, hidden files) would be written but could not be opened:
// the gate gives them a served form, whichever decoder named the part.
TEST(AttachmentFileName, NamesTheServerRefusesGetAServedForm) {
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {"x.mbc", "x.mbc_"},
      {"dir\\X.DWN", "X.DWN_"},
      {"$_mail_$.dat", "__mail_$.dat"},
      {"c:/$_list_$.dat", "__list_$.dat"},
      {".htaccess", "_htaccess"},
      {"a/.mbc", "_mbc"},
  };
  for (const auto& c : cases) {
    // Each name must come out the same from the three name makers.
    EXPECT_EQ(MakeAttachmentFileName(c.name), c.expected) << c.name;
    EXPECT_EQ(MakeEncodedFileName(c.name), c.expected) << c.name;
    EXPECT_EQ(MakeUuencodeFileName(c.name), c.expected) << c.name;
  }
  // A long name cut to fit the disk may end in a refused extension.
  const std::string cut = std::string(236, 'n') + ".mbc." + std::string(20, 'z');
  const std::string shortened = MakeAttachmentFileName(CString(cut)).str();
  // The cut name ends in ".mbc", and it still gets the '_' that marks a refused extension.
  EXPECT_EQ(shortened, std::string(236, 'n') + ".mbc_");
  EXPECT_TRUE(IsServedCacheFileName(shortened));
  // BinHex names are trimmed after the gate: the blanks must not hide one.
  EXPECT_EQ(MakeBinHexFileName(" .htaccess ", "TEXT"), "_htaccess");
  EXPECT_EQ(MakeBinHexFileName("x.dwn  ", "TEXT"), "x.dwn_");
}

TEST(AttachmentFileName, LongDoubleByteNameFitsOnDisk) {
  std::string name;
  for (int i = 0; i < 200; ++i) name += "\x82\xA0";  // 600 bytes as UTF-8
  const CString file = MakeAttachmentFileName(CString(name + ".txt"));
  // One more character would take 79 × 3 + 4 = 241 bytes, past the 240 the long ASCII name above
  // keeps.
  EXPECT_EQ(file.GetLength(), 2 * 78 + 4);  // 78 characters of 3 UTF-8 bytes, then ".txt"
  EXPECT_EQ(file.Right(4), ".txt");
}

TEST(AttachmentLocation, PartsAreNumberedBelowTheMessage) {
  CMimeEntity message;
  Feed(message, LoadFixture("nested.eml"));
  EXPECT_TRUE(message.SetCacheLocation(CFolderLocation(CString("a1b2"))));
  CMimeEntity* html = message.GetPart(0)->GetPart(1);
  // Parts are numbered from 1 under the message's location: the second part of the first part is
  // 1\2 as a path and 1/2 as a URL.
  EXPECT_EQ(html->GetCacheLocation().GetPath(), "a1b2\\1\\2");
  EXPECT_EQ(html->GetCacheLocation().GetUrl(), "a1b2/1/2");
  EXPECT_EQ(html->GetAttachmentFileName(), "");  // inline text
  CMimeEntity* image = message.GetPart(1);
  EXPECT_EQ(image->GetCacheLocation().GetPath(), "a1b2\\2");
  EXPECT_EQ(image->GetAttachmentFileName(), "dot.png");
}

struct CandidateCase {
  const char* name;
  const char* headers;
  bool attachment;
};

class AttachmentCandidateCases : public ::testing::TestWithParam<CandidateCase> {};

TEST_P(AttachmentCandidateCases, SetCacheLocation) {
  CMimeEntity part;
  Feed(part, std::string(GetParam().headers) + "\n\nbody\n");
  // SetCacheLocation returns true exactly when the part is treated as an attachment, and only then
  // does it get a file name.
  EXPECT_EQ(part.SetCacheLocation(CFolderLocation(CString("id"))), GetParam().attachment);
  EXPECT_EQ(part.GetAttachmentFileName().IsEmpty(), !GetParam().attachment);
}

INSTANTIATE_TEST_SUITE_P(
    Candidates, AttachmentCandidateCases,
    ::testing::Values(
        CandidateCase{"EncodedImage", "Content-Type: image/gif\nContent-Transfer-Encoding: base64",
                      true},
        CandidateCase{"NamelessEncodedBmp",
                      "Content-Type: image/bmp\nContent-Transfer-Encoding: base64", true},
        // A missing transfer encoding is 7bit: type and disposition decide.
        CandidateCase{"BinaryWithoutEncoding", "Content-Type: application/pdf", true},
        CandidateCase{"TextWithoutEncodingMarkedAttachment",
                      "Content-Type: text/plain\nContent-Disposition: attachment", true},
        CandidateCase{"NoContentTypeMarkedAttachment", "Content-Disposition: attachment", true},
        CandidateCase{"EmptyContentTypeIsText", "Content-Type: ", false},
        CandidateCase{"BinHexWithoutEncoding", "Content-Type: application/mac-binhex40", true},
        CandidateCase{"TextIsInline", "Content-Type: text/plain\nContent-Transfer-Encoding: 7bit",
                      false},
        CandidateCase{"TextMarkedAttachment",
                      "Content-Type: text/plain\nContent-Transfer-Encoding: 7bit\n"
                      "Content-Disposition: attachment",
                      true},
        CandidateCase{"EmbeddedMessageIsNot",
                      "Content-Type: message/rfc822\nContent-Transfer-Encoding: 7bit", false},
        CandidateCase{"NoContentTypeIsNot", "Content-Transfer-Encoding: base64", false}),
    [](const ::testing::TestParamInfo<CandidateCase>& info) { return info.param.name; });

}  // namespace
