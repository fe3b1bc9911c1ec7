// The chain a part's body passes (decoder, line buffer, converter) and the
// quoted text of a reply or forward.
#include "mail/mime/entity_filter_chain.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "entity_test_support.h"
#include "mail/mime/mime_entity.h"
#include "mail/mime/output_filter.h"

namespace {

using mimetest::Feed;
using mimetest::RecordingSink;

// Which builders answer a filter, by the part's header.
TEST(EntityFilterChainTest, BuildersFollowTheHeader) {
  struct {
    const char* header;
    bool decoder;
    bool enriched;
  } cases[] = {
      {"Content-Type: text/plain\nContent-Transfer-Encoding: BASE64", true, false},
      {"Content-Type: text/plain\nContent-Transfer-Encoding: x-uuencode", true, false},
      {"Content-Type: text/plain\nContent-Transfer-Encoding: 8bit", false, false},
      {"Content-Transfer-Encoding: quoted-printable", false, false},  // no Content-Type
      {"Content-Type: Text/Enriched", false, true},
      {"Content-Type: text/richtext\nContent-Transfer-Encoding: x-xxencode", true, true},
  };
  for (const auto& c : cases) {
    CMimeEntity part;
    Feed(part, std::string(c.header) + "\n\nx\n");
    RecordingSink sink;
    std::unique_ptr<COutputFilter> decoder(part.CreateDecodeFilter(&sink));
    std::unique_ptr<COutputFilter> buffer(part.CreateBufferFilter(&sink));
    std::unique_ptr<COutputFilter> enriched(part.CreateEnrichedFilter(&sink));
    EXPECT_EQ(decoder != nullptr, c.decoder) << c.header;
    EXPECT_EQ(buffer != nullptr, c.decoder) << c.header;
    EXPECT_EQ(enriched != nullptr, c.enriched) << c.header;
  }
}

// Decoded, cut into lines and converted: quoted-printable ISO-2022-JP text
// whose escape sequence is split by a soft line break.
TEST(EntityFilterChainTest, BodyArrivesDecodedInLinesAndShiftJis) {
  CMimeEntity part;
  Feed(part,
       "Content-Type: text/plain; charset=iso-2022-jp\n"
       "Content-Transfer-Encoding: quoted-printable\n\n=1B$B$\"=\n=1B(B a=3Db\nline 2\n");
  RecordingSink sink;
  part.CreateFilterChain(&sink, CMimeEntity::kHintNone);
  EXPECT_EQ(sink.texts, std::vector<std::string>({"\x82\xA0 a=b", "line 2"}));
}

// Each line as the prefix, the line and CR LF, escaped; attachments and
// non-text parts are left out, and without all only the first text part.
TEST(EntityFilterChainTest, TextBodyQuotesInlineTextParts) {
  CMimeEntity message;
  Feed(message,
       "Content-Type: multipart/mixed; boundary=q\n\npreamble\n"
       "--q\nContent-Type: image/gif\nContent-Transfer-Encoding: base64\n\nR0lG\n"
       "--q\nContent-Type: text/plain\n\na<b>\n"
       "--q\nContent-Type: text/plain\nContent-Disposition: attachment\n"
       "Content-Transfer-Encoding: 7bit\n\nfile\n"
       "--q\n\nlast\n--q--\n");
  message.SetCacheLocation(CFolderLocation("inbox\\1"));
  RecordingSink first, all;
  message.WriteTextBody(&first, "> ", CMimeEntity::kHintNone, false);
  message.WriteTextBody(&all, "> ", CMimeEntity::kHintNone, true);
  EXPECT_EQ(first.Joined(), "&gt; a&lt;b&gt;\r\n");
  // The preamble of a multipart message is no text part of its own.
  EXPECT_EQ(all.Joined(), "&gt; a&lt;b&gt;\r\n&gt; last\r\n");
  EXPECT_EQ(first.texts.size(), 3u) << "prefix, line and line end as three texts";
}

}  // namespace
