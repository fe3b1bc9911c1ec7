// COutputFilterChain: links finish from the head down, a failed write anywhere
// is reported, and destruction alone hands nothing on.
#include "mail/mime/output_filter_chain.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "mail/mime/base64_decoder.h"
#include "mail/mime/line_buffer_filter.h"
#include "mail/mime/line_end_filters.h"
#include "mail/mime/ostream_filter.h"
#include "tests/mail/mime/filter_recorder.h"

namespace {

using codectest::FilterRecorder;

// A device with no room: every write to it fails, as on a full disk.
class FullBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
};

// Base64 that ends in an unfinished group, cut into lines: the decoder must
// hand on its last byte before the line buffer hands on its last line.
TEST(OutputFilterChainTest, FinishesFromTheHeadDown) {
  FilterRecorder sink;
  COutputFilterChain chain(&sink);
  chain.Add<CLineBufferFilter>(chain.Head());
  chain.Add<CBase64DecodeFilter>(chain.Head());
  chain.Head()->WriteText("YQ0KYg");  // "a\r\nb" without its padding
  EXPECT_TRUE(sink.calls.empty());
  EXPECT_TRUE(chain.Finish());
  EXPECT_EQ(sink.Texts(), std::vector<std::string>({"a", "b"}));
}

TEST(OutputFilterChainTest, DestructionHandsNothingOn) {
  FilterRecorder sink;
  {
    COutputFilterChain chain(&sink);
    chain.Add<CLineBufferFilter>(chain.Head());
    chain.Head()->WriteText("held");
  }
  EXPECT_TRUE(sink.calls.empty());
}

// A failed write is reported however far down it happened, and the links in
// front of it still hand on what they hold.
TEST(OutputFilterChainTest, FailedWriteIsReported) {
  FullBuffer full;
  std::ostream failing(&full);
  std::ostringstream good;
  struct {
    const char* name;
    std::ostream& stream;
    bool ok;
  } const cases[] = {{"full device", failing, false}, {"room to write", good, true}};
  for (const auto& c : cases) {
    COutputFilterChain chain;
    chain.Add<COstreamLineFilter>(c.stream);
    chain.Add<CCrLfFilter>(chain.Head());
    chain.Add<CLineBufferFilter>(chain.Head());
    chain.Head()->WriteText("x");
    EXPECT_EQ(chain.Finish(), c.ok) << c.name;
  }
  EXPECT_EQ(good.str(), "x\r\n\r\n\r\n");
}

// The head is the last link added; a missing link adds nothing.
TEST(OutputFilterChainTest, HeadIsTheLastLinkOnThePath) {
  FilterRecorder sink;
  COutputFilterChain chain(&sink);
  EXPECT_EQ(chain.Head(), &sink);
  chain.Push(nullptr);
  EXPECT_EQ(chain.Head(), &sink);
  COutputFilter& crlf = chain.Add<CCrLfFilter>(chain.Head());
  EXPECT_EQ(chain.Head(), &crlf);
  EXPECT_TRUE(chain.Finish());
}

}  // namespace
