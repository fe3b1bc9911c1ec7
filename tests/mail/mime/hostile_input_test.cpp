// Broken and hostile messages: the parser never crashes, nests no deeper than
// its cap, and every line that carries content comes out again.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "entity_test_support.h"
#include "mail/mime/message_html_renderer.h"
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
  EXPECT_EQ(value.GetLength(), 5 + 2 * 100000);  // each fold reads as a blank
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

int TreeParts(const CMimeEntity& entity) {
  int parts = 0;
  for (int i = 0; i < entity.GetPartCount(); ++i) parts += 1 + TreeParts(*entity.GetPart(i));
  return parts;
}

// The entity below the message that was made last: the remainder part when
// the cap was reached.
CMimeEntity& LastPart(CMimeEntity& entity) {
  CMimeEntity* last = &entity;
  while (last->GetPartCount() > 0) last = last->GetPart(last->GetPartCount() - 1);
  return *last;
}

std::string TextParts(const std::string& boundary, int from, int to) {
  std::string text;
  for (int i = from; i < to; ++i) {
    text += "--" + boundary + "\nContent-Type: text/plain\n\npart " + std::to_string(i) + "\n";
  }
  return text;
}

std::string WithCrLf(const std::string& text) {
  std::string out;
  for (const std::string& line : SplitLines(text)) out += line + "\r\n";
  return out;
}

// A message with more parts than the cap keeps exactly the cap; the part that
// reached it holds the rest as text (shown on the page), and the message is
// written out byte for byte as it came, the closing boundaries and epilogues
// of the parts still open included.
TEST(HostileInput, PartsBeyondTheCapStayTextOfTheLastPart) {
  const int cap = CMimeEntity::kMaxParts;
  const std::string head = "Subject: many\nContent-Type: multipart/mixed; boundary=b\n\n";
  const struct {
    const char* name;
    std::string text;
    int parts;             // in the whole tree
    const char* lastText;  // a line of the rest, in the last part and on the page
    bool remainder;        // the last part is the one that reached the cap
  } cases[] = {
      {"one over the cap", head + TextParts("b", 0, cap + 1) + "--b--\nafter\n", cap, "part 1000",
       true},
      {"far over the cap", head + TextParts("b", 0, 5000) + "--b--\n", cap, "part 4999", true},
      {"exactly the cap", head + TextParts("b", 0, cap) + "--b--\n", cap, "part 999", true},
      {"one below the cap", head + TextParts("b", 0, cap - 1) + "--b--\n", cap - 1, "part 998",
       false},
      {"nested flood, outer parts after it",
       head + "--b\nContent-Type: multipart/mixed; boundary=c\n\n" + TextParts("c", 0, 1500) +
           "--c--\ninner epilogue\n" + TextParts("b", 0, 3) + "--b--\nouter epilogue\n",
       cap, "part 1499", true},
      {"no closing boundaries at all", head + TextParts("b", 0, cap + 10), cap, "part 1009", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CMimeEntity message;
    Feed(message, c.text);
    EXPECT_EQ(TreeParts(message), c.parts);
    CMimeEntity& last = LastPart(message);
    EXPECT_EQ(last.IsRemainderPart(), c.remainder);
    const std::string lastText = RawStream(last);
    EXPECT_EQ(CountLine(lastText, c.lastText), 1);
    EXPECT_EQ(CountLine(lastText, "--b--"), 0);
    if (c.remainder) {
      EXPECT_FALSE(last.IsMultipart());
      EXPECT_EQ(SplitLines(lastText).front(), "Content-Type: text/plain")
          << "the part's own header is text";
    }
    if (c.text.find("--b--") != std::string::npos) {
      EXPECT_EQ(RawStream(message), WithCrLf(c.text));
    }
    RecordingSink page;
    CMessageHtmlRenderer(CFolderLocation(), CMimeEntity::kHintNone, 0, true)
        .Render(message, &page, false);
    EXPECT_NE(page.Joined().find(c.lastText), std::string::npos);
  }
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
