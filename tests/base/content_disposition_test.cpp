// The Content-Disposition of a saved file: the name whole in filename*, an
// ASCII stand-in in filename, and nothing in either that could end the
// quoted string or name a folder.
#include "base/content_disposition.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AttachmentDispositionTest, NamesTheFileInBothForms) {
  const struct {
    const char* name;
    std::string utf8;
    std::string plain;    // the filename="..." value
    std::string encoded;  // after filename*=UTF-8''
  } cases[] = {
      {"ASCII as it is", "report-2024.pdf", "report-2024.pdf", "report-2024.pdf"},
      {"blanks and specials percent-encoded", "a b;c%.txt", "a b;c%.txt", "a%20b%3Bc%25.txt"},
      {"Japanese falls back in ASCII", "\xE8\xAB\x8B\xE6\xB1\x82.pdf", "attachment.pdf",
       "%E8%AB%8B%E6%B1%82.pdf"},
      {"mixed keeps its ASCII", "Q3\xE5\xA0\xB1\xE5\x91\x8A.xlsx", "Q3__.xlsx",
       "Q3%E5%A0%B1%E5%91%8A.xlsx"},
      {"quotes, slashes and line breaks become '_'", "a\"b\\c/d\r\nx.txt", "a_b_c_d__x.txt",
       "a_b_c_d__x.txt"},
      {"no extension", "\xE8\xAB\x8B", "attachment", "%E8%AB%8B"},
      {"empty", "", "attachment", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AttachmentDisposition(c.utf8, "attachment"),
              "attachment; filename=\"" + c.plain + "\"; filename*=UTF-8''" + c.encoded)
        << c.name;
  }
}

}  // namespace
