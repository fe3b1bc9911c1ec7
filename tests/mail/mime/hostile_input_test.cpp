// Broken and hostile messages: the parser never crashes, nests no deeper than
// its cap, and every line that carries content comes out again.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "entity_test_support.h"
#include "mail/mime/mime_entity.h"

namespace {

using mimetest::Feed;
using mimetest::RecordingSink;
using mimetest::SplitLines;

int TreeDepth(const CMimeEntity& entity) {
  int deepest = 0;
  for (int i = 0; i < entity.GetPartCount(); ++i) {
    deepest = std::max(deepest, 1 + TreeDepth(*entity.GetPart(i)));
  }
  return deepest;
}

std::string RawStream(CMimeEntity& entity) {
  std::ostringstream out;
  entity.WriteToStream(out, true);
  return out.str();
}

int CountLine(const std::string& text, const std::string& line) {
  const std::vector<std::string> lines = SplitLines(text);
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

std::string NestedMultipart(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) {
    text += "Content-Type: multipart/mixed; boundary=b" + std::to_string(i) + "\n\n";
    text += "--b" + std::to_string(i) + "\n";
  }
  text += "Content-Type: text/plain\n\ndeep text\n";
  for (int i = levels - 1; i >= 0; --i) text += "--b" + std::to_string(i) + "--\n";
  return text;
}

TEST(HostileInput, DeepMultipartNestIsCapped) {
  CMimeEntity message;
  Feed(message, NestedMultipart(200));
  EXPECT_EQ(TreeDepth(message), CMimeEntity::kMaxDepth);
  EXPECT_EQ(CountLine(RawStream(message), "deep text"), 1);
}

TEST(HostileInput, DeepEmbeddedMessagesAreCapped) {
  std::string text;
  for (int i = 0; i < 200; ++i)
    text += "Subject: level " + std::to_string(i) + "\n" + "Content-Type: message/rfc822\n\n";
  text += "Content-Type: text/plain\n\ndeep text\n";
  CMimeEntity message;
  Feed(message, text);
  RecordingSink sink;
  message.WriteMessage(&sink, CMimeEntity::kHintNone, CMimeEntity::kWriteEmbedded);
  const std::string out = sink.Joined();
  EXPECT_EQ(CountLine(out, "deep text"), 1);
  EXPECT_EQ(CountLine(out, "Subject: level 63"), 1);   // parsed down to the cap
  EXPECT_EQ(CountLine(out, "Subject: level 199"), 1);  // below it, written as it stands
}

// Each nested message re-parses everything inside it; past a budget of lines the
// rest is written as it stands instead of being parsed once more per level.
TEST(HostileInput, LongChainOfEmbeddedMessagesKeepsEveryLine) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "Content-Type: message/rfc822\n\n";
  text += "Content-Type: text/plain\n\n";
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + "\n";
  CMimeEntity message;
  Feed(message, text);
  RecordingSink sink;
  message.WriteMessage(&sink, CMimeEntity::kHintNone, CMimeEntity::kWriteEmbedded);
  const std::string out = sink.Joined();
  EXPECT_EQ(CountLine(out, "line 0"), 1);
  EXPECT_EQ(CountLine(out, "line 19999"), 1);
  EXPECT_EQ(CountLine(out, "Content-Type: message/rfc822"), 40);
}

TEST(HostileInput, AbsurdLengthsAreKept) {
  const std::string longValue(1 << 20, 'v');
  const std::string longBoundary(100000, 'q');
  std::string text = "X-Long: " + longValue + "\nX-Folded: start\n";
  for (int i = 0; i < 100000; ++i) text += " f\n";
  text += "X-Priority: 99999999999999999999999\n";
  text += "Content-Type: multipart/mixed; boundary=\"" + longBoundary + "\"\n\n";
  text += "--" + longBoundary + "\n\ninside\n--" + longBoundary + "--\n";
  CMimeEntity message;
  Feed(message, text);
  CString value;
  ASSERT_TRUE(message.GetRawHeaderValue("X-Long", value));
  EXPECT_EQ(value.GetLength(), 1 << 20);
  value.Empty();
  ASSERT_TRUE(message.GetRawHeaderValue("X-Folded", value));
  EXPECT_EQ(value.GetLength(), 5 + 100000);
  EXPECT_EQ(message.GetPriority(), 5);
  ASSERT_EQ(message.GetPartCount(), 1);
  EXPECT_EQ(message.GetPart(0)->GetBodyLines()[0], "inside");
}

TEST(HostileInput, TruncatedPartHeaderIsKept) {
  CMimeEntity message;
  Feed(message, "Content-Type: multipart/mixed; boundary=t\n\n--t\nContent-Type: text/pl");
  ASSERT_EQ(message.GetPartCount(), 1);
  EXPECT_EQ(message.GetPart(0)->GetContentSubtype(), "pl");
}

// Random mixtures of boundaries, headers, folds and blanks around marker lines.
// A marker is a valid header line, so wherever it lands (a header, a body, a
// preamble, an epilogue, below the depth cap) it must come out exactly once.
TEST(HostileInput, RandomStructureLosesNoMarker) {
  const std::vector<std::string> pieces = {"--b",
                                           "--b--",
                                           "--B \t",
                                           "--c",
                                           "--c--",
                                           "--b--x",
                                           "",
                                           "Content-Type: multipart/mixed; boundary=b",
                                           "Content-Type: multipart/mixed; boundary=c",
                                           "Content-Type: message/rfc822",
                                           " folded",
                                           "no colon",
                                           "Content-Type: text/plain"};
  std::mt19937 random(20240601);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> markers;
    CMimeEntity message;
    for (int i = 0; i < 300; ++i) {
      if (random() % 3 == 0) {
        markers.push_back("M" + std::to_string(i) + ": marker");
        message.FeedLine(markers.back());
      } else {
        message.FeedLine(pieces[random() % pieces.size()]);
      }
    }
    message.FinishParse();
    const std::string out = RawStream(message);
    for (const std::string& marker : markers) {
      ASSERT_EQ(CountLine(out, marker), 1) << "round " << round << ": " << marker;
    }
    RecordingSink sink;  // the other writers walk the same tree without trouble
    message.WriteMessage(&sink, CMimeEntity::kHintJis, CMimeEntity::kWriteEmbedded);
    message.WriteRawMessage(&sink, CMimeEntity::kWriteHeaders | CMimeEntity::kWriteBody);
  }
}

}  // namespace
