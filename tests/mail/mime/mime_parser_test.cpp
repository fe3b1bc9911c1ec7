// The line parser of CMimeEntity: header fields, multipart structure,
// boundaries and the end of the input.
#include <gtest/gtest.h>

#include <string>

#include "entity_test_support.h"
#include "mail/mime/mime_entity.h"

namespace {

using mimetest::Feed;
using mimetest::LoadFixture;
using mimetest::Shape;

struct StructureCase {
  const char* name;
  const char* fixture;
  const char* shape;
};

class MimeStructureCases : public ::testing::TestWithParam<StructureCase> {};

TEST_P(MimeStructureCases, ParsesTree) {
  CMimeEntity message;
  Feed(message, LoadFixture(GetParam().fixture));
  EXPECT_EQ(Shape(message), GetParam().shape);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, MimeStructureCases,
    ::testing::Values(
        // Preamble in the body lines, lines after the closing boundary in the epilogue.
        StructureCase{"Multipart", "multipart.eml",
                      "multipart/mixed(1)[text/plain(2),application/octet-stream(1)]+e1"},
        StructureCase{"Nested", "nested.eml",
                      "multipart/mixed(0)[multipart/alternative(0)[text/plain(1),text/html(1)],"
                      "image/png(1)]"},
        // The embedded message stays the body lines of its part.
        StructureCase{"EmbeddedMessage", "rfc822.eml",
                      "multipart/mixed(0)[text/plain(1),message/rfc822(5)]"},
        // The last part is kept although its closing boundary never came.
        StructureCase{"MissingClosingBoundary", "missing_close.eml",
                      "multipart/mixed(0)[text/plain(1),text/plain(2)]"},
        StructureCase{"InnerMissingClosingBoundary", "inner_missing_close.eml",
                      "multipart/mixed(0)[multipart/alternative(0)[text/plain(1),text/plain(1)],"
                      "text/plain(1)]"},
        // Padded boundary lines count; "--Pad--x" is a body line of the part.
        StructureCase{"PaddedBoundary", "padded_boundary.eml",
                      "multipart/mixed(0)[text/plain(1),text/plain(2)]+e1"},
        // The outer level tests a line first, so its boundary wins; once it
        // has closed, what follows is its epilogue.
        StructureCase{"ReusedBoundary", "reused_boundary.eml",
                      "multipart/mixed(0)[multipart/alternative(0),text/plain(1)]+e5"}),
    [](const ::testing::TestParamInfo<StructureCase>& info) { return info.param.name; });

TEST(MimeParser, HeaderFieldEndsOnlyWithTheNextLine) {
  CMimeEntity message;
  message.FeedLine("Subject: one");
  EXPECT_EQ(message.FindHeader("Subject"), nullptr);
  message.FeedLine("X-Two: two");
  EXPECT_NE(message.FindHeader("subject"), nullptr);
  EXPECT_EQ(message.FindHeader("X-Two"), nullptr);
  // A message cut off inside its header keeps its last field once it is finished.
  message.FinishParse();
  EXPECT_NE(message.FindHeader("x-two"), nullptr);
  message.FinishParse();
  EXPECT_EQ(message.GetHeaderCount(), 2);
}

// The header ends at its blank line, or at the first line that cannot be a
// header line: that line is then the first of the body. A folded line with
// no field before it has nowhere to go.
TEST(MimeParser, TextWhereAFieldShouldBeEndsTheHeader) {
  const struct {
    const char* input;
    const char* fields;  // names, comma separated
    const char* body;    // lines, "|" separated
  } cases[] = {
      {"Subject: s\nno blank line before this\nX: y\n", "Subject",
       "no blank line before this|X: y"},
      {"Send it: to\n\tppp@zzz.org\n\nmore\n", "", "Send it: to|\tppp@zzz.org||more"},
      {" orphan continuation\nName:value\n\nbody\n", "Name", "body"},
      {"\x82\xa0: x\n\nbody\n", "", "\x82\xa0: x||body"},
      {"Subject\t : obsolete form\n\nbody\n", "Subject", "body"},
      {":\n\nbody\n", "", "body"},
      {"From a@b.c Mon Jan  1 00:00:00 2024\nSubject: s\n\nbody\n",
       "From a@b.c Mon Jan  1 00,Subject", "body"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    CMimeEntity message;
    Feed(message, c.input);
    std::string fields, body;
    for (int i = 0; i < message.GetHeaderCount(); ++i) {
      if (!fields.empty()) fields += ",";
      fields += message.GetHeaderAt(i)->GetName();
    }
    const CLineList& lines = message.GetBodyLines();
    for (size_t i = 0; i < lines.size(); ++i) body += (i ? "|" : "") + std::string(lines[i]);
    EXPECT_EQ(fields, c.fields);
    EXPECT_EQ(body, c.body);
  }
}

// The same inside a multipart, where the line may also be a boundary.
TEST(MimeParser, PartWithoutHeader) {
  const struct {
    const char* input;
    const char* shape;
  } cases[] = {
      {"Content-Type: multipart/mixed; boundary=b\n\n--b\ntext first\n\n--b--\n",
       "multipart/mixed(0)[/(2)]"},
      {"Content-Type: multipart/mixed; boundary=b\n--b\nContent-Type: text/plain\n\nx\n--b--\n",
       "multipart/mixed(0)[text/plain(1)]"},
      {"Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n--b--\n",
       "multipart/mixed(0)[text/plain(0)]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    CMimeEntity message;
    Feed(message, c.input);
    EXPECT_EQ(Shape(message), c.shape);
  }
}

// Boundary lines one after another open one part; a closing boundary still
// ends the part it follows, empty or not, and after it nothing opens a part.
TEST(MimeParser, RepeatedBoundaryLines) {
  const struct {
    const char* body;
    const char* shape;
  } cases[] = {
      {"--b\n--b\nContent-Type: text/plain\n\nx\n--b--\n", "multipart/mixed(0)[text/plain(1)]"},
      {"--b\n--b\n--b\n\nx\n--b\n--b\n\ny\n--b--\n", "multipart/mixed(0)[/(1),/(1)]"},
      {"--b\n\n--b\n\nx\n--b--\n", "multipart/mixed(0)[/(0),/(1)]"},
      {"--b\n\nx\n--b\n--b--\n", "multipart/mixed(0)[/(1),/(0)]"},
      {"--b\n\nx\n--b--\n--b\n\ny\n", "multipart/mixed(0)[/(1)]+e3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    CMimeEntity message;
    Feed(message, std::string("Content-Type: multipart/mixed; boundary=b\n\n") + c.body);
    EXPECT_EQ(Shape(message), c.shape);
  }
}

// Only a multipart has parts, and its boundary may come in the RFC 2231 form.
TEST(MimeParser, BoundaryOfTheContentType) {
  const struct {
    const char* contentType;
    const char* boundary;  // empty: no multipart
    const char* shape;
  } cases[] = {
      {"multipart/mixed; boundary=x", "--x", "multipart/mixed(0)[/(1)]"},
      {"text/plain; boundary=x", "", "text/plain(4)"},
      {"Text/HTML; boundary=\"x\"", "", "Text/HTML(4)"},
      {"application/octet-stream; boundary=x", "", "application/octet-stream(4)"},
      {"multipart/mixed; boundary*=us-ascii''x", "--x", "multipart/mixed(0)[/(1)]"},
      {"multipart/mixed; boundary*0=\"x\"", "--x", "multipart/mixed(0)[/(1)]"},
      {"multipart/mixed; boundary*0=\"x\"; boundary*1=y", "--xy", "multipart/mixed(4)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contentType);
    CMimeEntity message;
    Feed(message, std::string("Content-Type: ") + c.contentType + "\n\n--x\n\npart\n--x--\n");
    EXPECT_EQ(message.IsMultipart(), *c.boundary != '\0');
    EXPECT_EQ(message.GetBoundary(), c.boundary);
    EXPECT_EQ(Shape(message), c.shape);
  }
}

TEST(MimeParser, MultipartWithoutAnyBoundaryKeepsItsBody) {
  CMimeEntity message;
  Feed(message, "Content-Type: multipart/mixed; boundary=zz\n\none\n--other\ntwo\n");
  EXPECT_EQ(Shape(message), "multipart/mixed(3)");
}

TEST(MimeParser, HeaderOnlyMessageReadsItsContentType) {
  CMimeEntity message;
  Feed(message, "Content-Type: multipart/mixed; boundary=q\n");
  EXPECT_TRUE(message.IsMultipart());
  EXPECT_EQ(message.GetContentType(), "multipart");
}

TEST(MimeParser, FinishParseIsIdempotent) {
  CMimeEntity message;
  Feed(message, LoadFixture("missing_close.eml"));
  message.FinishParse();
  message.FinishParse();
  EXPECT_EQ(Shape(message), "multipart/mixed(0)[text/plain(1),text/plain(2)]");
}

TEST(MimeParser, BodyLinesKeepBytesAsGiven) {
  CMimeEntity message;
  message.FeedLine("");
  const std::string binary("a\0b\xff", 4);
  message.FeedLine(binary);
  message.FeedLine(std::string(100000, 'x'));
  message.FinishParse();
  ASSERT_EQ(message.GetBodyLines().size(), 2u);
  EXPECT_EQ(message.GetBodyLines()[0], binary);
  EXPECT_EQ(message.GetBodyLines()[1].size(), 100000u);
}

}  // namespace
