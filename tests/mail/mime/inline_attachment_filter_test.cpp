// CInlineAttachmentFilter: files written into a body are taken out of the
// text, saved in the part's cache folder and linked in their place; text that
// only looks like a block stays text.
#include "mail/mime/inline_attachment_filter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "entity_test_support.h"
#include "mail/mime/folder_location.h"
#include "tests/mail/mime/filter_recorder.h"
#include "tests/support/temp_folder.h"

namespace {

using codectest::FilterRecorder;
using mimetest::SplitLines;

typedef std::vector<std::string> Texts;

// A BinHex 4.0 block (no run-length bytes, CRCs zero) for a data fork.
std::string BinHexBlock(const std::string& name, const std::string& type, const std::string& data) {
  const std::string alphabet = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
  std::string bytes(1, char(name.size()));
  bytes += name + std::string(1, '\0') + type + "QNTS" + std::string(2, '\0');
  const size_t n = data.size();
  bytes += std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
  bytes += std::string(6, '\0') + data + std::string(4, '\0');
  std::string chars;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    unsigned v = 0;
    for (size_t k = 0; k < 3; ++k) {
      v = (v << 8) | (i + k < bytes.size() ? static_cast<unsigned char>(bytes[i + k]) : 0);
    }
    for (int k = 3; k >= 0; --k) chars += alphabet[(v >> (6 * k)) & 63];
  }
  return "(This file must be converted with BinHex 4.0)\n:" + chars + "\n:\n";
}

class InlineAttachmentTest : public ::testing::Test {
 protected:
  // Feeds the body's lines; answers the texts and links in the order they came.
  Texts Run(const std::string& body, const CFolderLocation& location) {
    FilterRecorder sink;
    LinkMarker links(&sink);
    {
      CInlineAttachmentFilter filter(&sink, &links, location);
      for (const std::string& line : SplitLines(body)) filter.WriteText(line.c_str());
      filter.Finish();
    }
    return sink.Texts();
  }
  Texts Run(const std::string& body) { return Run(body, Location()); }

  CFolderLocation Location() const { return CFolderLocation(m_folder.path() + "/m/1", "c/m/1"); }
  std::string Saved(const std::string& relative) const {
    return ReadFileBytes(m_folder.Join("m/1/" + relative));
  }
  bool Exists(const std::string& relative) const {
    return access(m_folder.Join("m/1/" + relative).c_str(), F_OK) == 0;
  }

  // Marks what arrives on the link receiver.
  class LinkMarker : public COutputFilter {
   public:
    explicit LinkMarker(COutputFilter* next) : COutputFilter(next) {}
    COutputFilter* WriteText(const char* text) override {
      return COutputFilter::WriteText(("LINK " + std::string(text)).c_str());
    }
  };

  TempFolder m_folder;
};

std::string Link(const std::string& url, const std::string& name) {
  return "LINK <A href=\"" + url + "\" target=\"_new\">" + name + "</A>";
}

TEST_F(InlineAttachmentTest, BlocksBecomeFilesAndLinksInPlace) {
  const Texts texts = Run(mimetest::LoadFixture("inline_blocks.txt"));
  EXPECT_EQ(texts, Texts({"Before the file.", Link("c/m/1/_0/report.doc", "report.doc"),
                          "Between the files.", Link("c/m/1/_1/photo.jpg", "photo.jpg"),
                          "After the files."}));
  EXPECT_EQ(Saved("_0/report.doc"), "hello inline file\r\n");
  EXPECT_EQ(Saved("_1/photo.jpg"), "\xFF\xD8\xFF\xE0JPEGDATA-0123456789\n");
}

// Only "begin", mode digits and a name open a block; anything else is text.
TEST_F(InlineAttachmentTest, BeginWithoutModeAndNameIsText) {
  const std::string body = "begin the meeting at 10\nbegin 644\nbegin 6x4 a.txt\nM=0\nend\n";
  EXPECT_EQ(Run(body),
            Texts({"begin the meeting at 10", "begin 644", "begin 6x4 a.txt", "M=0", "end"}));
}

// A real begin line over lines that decode to nothing: every held line comes
// back, empty ones included, and no file or folder is made.
TEST_F(InlineAttachmentTest, HeldLinesShownWhenNothingDecodes) {
  const std::string body = "begin 644 notes.txt\nsee below\n\nthanks\nend\nafter\n";
  EXPECT_EQ(Run(body), Texts({"begin 644 notes.txt", "see below", "", "thanks", "end", "after"}));
  EXPECT_FALSE(Exists("_0"));
}

TEST_F(InlineAttachmentTest, NamesBecomePlainFileNames) {
  struct {
    std::string block;
    const char* name;
  } cases[] = {
      {"begin 644 ../../x\n!>```\nend\n", "x"},
      {"begin 0644 C:\\dir\\evil.exe\n!>```\nend\n", "evil.exe"},
      {"begin 644 ...\n!>```\nend\n", "attach.dat"},
      {"begin 644 b?c*+.txt\n!>```\nend\n", "b_c__.txt"},
      {BinHexBlock("", "TEXT", "x"), "attach.dat"},
      {BinHexBlock("..", "TEXT", "x"), "attach.dat"},
      {BinHexBlock("a/b:c", "JPEG", "x"), "a_b_c.jpg"},
      {BinHexBlock("notes.TXT", "JPEG", "x"), "notes.TXT"},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    FilterRecorder sink;
    {
      CInlineAttachmentFilter filter(&sink, &sink, CFolderLocation(folder.path(), "u"));
      for (const std::string& line : SplitLines(c.block)) filter.WriteText(line.c_str());
      filter.Finish();
    }
    ASSERT_EQ(sink.Texts().size(), 1u) << c.block;
    EXPECT_EQ(sink.Texts()[0], Link("u/_0/" + std::string(c.name), c.name).substr(5)) << c.block;
    EXPECT_EQ(ReadFileBytes(folder.Join("_0/" + std::string(c.name))), "x") << c.block;
  }
}

// Without a cache folder of its own the part writes nothing: the name is shown.
TEST_F(InlineAttachmentTest, NoLocationWritesNoFile) {
  EXPECT_EQ(Run("begin 644 a<b>.txt\n!>```\nend\n", CFolderLocation()),
            Texts({"LINK a&lt;b&gt;.txt"}));
}

TEST_F(InlineAttachmentTest, PartEndingInsideABlockSavesWhatCame) {
  EXPECT_EQ(Run("text\nbegin 644 cut.txt\n!>```\n"),
            Texts({"text", Link("c/m/1/_0/cut.txt", "cut.txt")}));
  EXPECT_EQ(Saved("_0/cut.txt"), "x");
}

// A file of that name already in the cache stays as it is; names that need it
// are escaped for the URL and for the page.
TEST_F(InlineAttachmentTest, ExistingFileKeptAndUrlEscaped) {
  ASSERT_EQ(system(("mkdir -p '" + m_folder.Join("m/1/_0") + "'").c_str()), 0);
  WriteFileBytes(m_folder.Join("m/1/_0/100% #1.txt"), "old");
  EXPECT_EQ(Run("begin 644 100% #1.txt\n!>```\nend\n"),
            Texts({Link("c/m/1/_0/100%25%20%231.txt", "100% #1.txt")}));
  EXPECT_EQ(Saved("_0/100% #1.txt"), "old");
}

}  // namespace
