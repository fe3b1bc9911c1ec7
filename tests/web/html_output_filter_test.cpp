#include "web/html_output_filter.h"

#include <gtest/gtest.h>

#include <string>

#include "mail/mime/html_escape_filters.h"

namespace {

// Message text reaches the page through a chain that ends in the filter; a
// NUL among the bytes ends the text as it would end a C string.
TEST(HtmlOutputFilterTest, EndsAChainInThePage) {
  CStringPageOutput page;
  CHtmlOutputFilter sink(page);
  CHtmlEscapeFilter escape(&sink);
  escape.WriteText("a<b");
  sink.WriteChar('\0');
  sink.WriteChar('c');
  sink.WriteBytes("de\0fg", 5);
  sink.WriteBytes(nullptr, 3);
  sink.WriteString(CString("h"));
  EXPECT_EQ(page.GetText(), "a&lt;bcdeh");
}

}  // namespace
