#include "mail/store/message_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "base/file_utils.h"
#include "mail/mime/mime_entity.h"
#include "mail/store/cache_reader.h"
#include "mail/store/cache_writer.h"
#include "mail/store/message_key.h"
#include "platform/file.h"
#include "tests/mail/store/store_test_support.h"
#include "tests/support/temp_folder.h"

using storetest::Bytes;
using storetest::ParseMessage;

namespace {

const char kMultipart[] =
    "Message-Id: <a@b>\n"
    "Content-Type: multipart/mixed; boundary=\"XX\"\n"
    "\n"
    "pre\n"
    "--XX\n"
    "Content-Type: text/plain\n"
    "\n"
    "hi\n"
    "--XX--\n"
    "epi\n";

// The file SaveMessageCache writes for kMultipart with key k1, size 42,
// folder srv\inbox and the parameter "p", field by field.
std::string ExpectedMultipartFile() {
  Bytes b;
  b.Word(258).Word(0).Str("p");
  b.Str("k1").Int(42).Int(-1).Str("srv\\inbox\\k1").Str("srv/inbox/k1").Str("");
  b.Int(2).Str("Message-Id").Str("<a@b>");
  b.Str("Content-Type").Str("multipart/mixed; boundary=\"XX\"");
  b.Int(1).Str("pre");
  b.Int(1);  // one part:
  b.Str("").Int(0).Int(-1).Str("srv\\inbox\\k1\\1").Str("srv/inbox/k1/1").Str("");
  b.Int(1).Str("Content-Type").Str("text/plain");
  b.Int(1).Str("hi").Int(0).Int(0);
  b.Int(1).Str("epi");  // the root's epilogue
  return b.str();
}

class MessageCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, system(("mkdir -p '" + m_tmp.Join("srv/inbox") + "'").c_str()));
  }
  std::string Folder() const { return m_tmp.Join("srv/inbox"); }
  std::string FilePath(const std::string& id) const { return Folder() + "/" + id + ".mbc"; }
  bool Save(CMimeEntity& entity, const char* id, int mode = 0) {
    return SaveMessageCache(entity, CFolderLocation(m_tmp.path().c_str()),
                            CFolderLocation("srv\\inbox"), id, mode, "p");
  }
  std::unique_ptr<CMimeEntity> Load(const char* id) {
    auto entity = std::make_unique<CMimeEntity>();
    if (!LoadMessageCache(*entity, Folder().c_str(), id)) return nullptr;
    return entity;
  }
  std::unique_ptr<CMimeEntity> SampleMessage() {
    auto message = ParseMessage(kMultipart);
    message->SetKey("k1");
    message->SetSize(42);
    return message;
  }

  TempFolder m_tmp;
};

TEST_F(MessageCacheTest, WritesTheFormatByteForByteAndReadsItBack) {
  auto message = SampleMessage();
  ASSERT_TRUE(Save(*message, "k1"));
  const std::string written = ReadFileBytes(FilePath("k1"));
  EXPECT_EQ(written, ExpectedMultipartFile());

  auto loaded = Load("k1");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetKey(), "k1");
  EXPECT_EQ(loaded->GetSize(), 42);
  EXPECT_TRUE(loaded->IsMultipart());  // the boundary is found again from the header
  EXPECT_EQ(loaded->GetBoundary(), "--XX");
  ASSERT_EQ(loaded->GetPartCount(), 1);
  EXPECT_EQ(loaded->GetPart(0)->GetBodyLines()[0], "hi");
  EXPECT_EQ(loaded->GetEpilogueLines()[0], "epi");
  EXPECT_EQ(GetMessageId(*loaded), "a@b");
  // Saved again, the restored message gives the same bytes.
  ASSERT_TRUE(Save(*loaded, "k1"));
  EXPECT_EQ(ReadFileBytes(FilePath("k1")), written);
}

TEST_F(MessageCacheTest, ScrambledFilesHideTheirTextsAndRoundTrip) {
  auto message = SampleMessage();
  ASSERT_TRUE(Save(*message, "k1", kCacheModeScrambled));
  const std::string scrambled = ReadFileBytes(FilePath("k1"));
  EXPECT_EQ(scrambled.substr(0, 4), std::string("\x02\x01\x01\x00", 4));
  // Each text as the plain file frames it: scrambled texts are letters,
  // digits, '-' and '_', where a bare three-letter word turns up by chance
  // under some seeds (the seed comes from the clock).
  const std::string plainTexts[] = {"Message-Id", "multipart", std::string("\x03\0epi", 5),
                                    "srv\\inbox"};
  for (const std::string& text : plainTexts) {
    EXPECT_EQ(scrambled.find(text), std::string::npos) << text;
  }
  auto loaded = Load("k1");
  ASSERT_TRUE(loaded);
  ASSERT_TRUE(Save(*loaded, "k1"));
  EXPECT_EQ(ReadFileBytes(FilePath("k1")), ExpectedMultipartFile());
}

TEST_F(MessageCacheTest, AVersion256FileIsReadAndRewrittenAs258) {
  // The old record has no epilogue: the empty last body line of a multipart
  // message is taken for it.
  Bytes b;
  b.Word(256).Word(0).OldStr("p");
  b.OldStr("k").Int(7).Int(1).OldStr("").OldStr("").OldStr("");
  b.Int(1).OldStr("Content-Type").OldStr("multipart/mixed; boundary=B");
  b.Int(2).OldStr("pre").OldStr("");
  b.Int(1);
  b.OldStr("").Int(0).Int(-1).OldStr("").OldStr("").OldStr("").Int(0).Int(1).OldStr("x").Int(0);
  WriteFileBytes(FilePath("old"), b.str());

  for (int pass = 0; pass < 2; ++pass) {
    auto loaded = Load("old");
    ASSERT_TRUE(loaded) << pass;
    EXPECT_EQ(loaded->GetReadState(), 1);
    EXPECT_EQ(loaded->GetBoundary(), "--B");
    ASSERT_EQ(loaded->GetBodyLines().size(), 1u);
    EXPECT_EQ(loaded->GetBodyLines()[0], "pre");
    ASSERT_EQ(loaded->GetEpilogueLines().size(), 1u);
    EXPECT_EQ(loaded->GetEpilogueLines()[0], "");
    ASSERT_EQ(loaded->GetPartCount(), 1);
    EXPECT_EQ(loaded->GetPart(0)->GetBodyLines()[0], "x");
    const std::string now = ReadFileBytes(FilePath("old"));
    EXPECT_EQ(now.substr(0, 2), std::string("\x02\x01", 2)) << "rewritten as 258";
  }
}

// A message an older build cached took a part without a transfer encoding
// for text, and kept files and pages made from its parts the way that build
// made them: on its first load the part becomes an attachment, those files
// go, and the file is written in the current version.
TEST_F(MessageCacheTest, AVersion257FileIsMadeOver) {
  Bytes b;
  b.Word(257).Word(0).Str("p");
  b.Str("old").Int(9).Int(0).Str("srv\\inbox\\old").Str("srv/inbox/old").Str("");
  b.Int(1).Str("Content-Type").Str("multipart/mixed; boundary=B");
  b.Int(0).Int(1);
  b.Str("").Int(0).Int(-1).Str("srv\\inbox\\old\\1").Str("srv/inbox/old/1").Str("");
  b.Int(1).Str("Content-Type").Str("application/pdf; name=a.pdf");
  b.Int(1).Str("%PDF").Int(0).Int(0);
  b.Int(0);
  WriteFileBytes(FilePath("old"), b.str());
  ASSERT_EQ(0, system(("mkdir -p '" + Folder() + "/old/1'").c_str()));
  WriteFileBytes(Folder() + "/old/1/$_view_$.dat", "the page of the old build");

  for (int pass = 0; pass < 2; ++pass) {
    auto loaded = Load("old");
    ASSERT_TRUE(loaded) << pass;
    ASSERT_EQ(loaded->GetPartCount(), 1);
    EXPECT_EQ(loaded->GetPart(0)->GetAttachmentFileName(), "a.pdf") << pass;
    EXPECT_EQ(loaded->GetPart(0)->GetCacheLocation().GetPath(), "srv\\inbox\\old\\1");
    EXPECT_FALSE(IsDirectory((Folder() + "/old").c_str())) << pass;
    EXPECT_EQ(ReadFileBytes(FilePath("old")).substr(0, 2), std::string("\x02\x01", 2));
  }
  // A file of the current version is read as it stands.
  ASSERT_EQ(0, system(("mkdir -p '" + Folder() + "/old/1'").c_str()));
  ASSERT_TRUE(Load("old"));
  EXPECT_TRUE(IsDirectory((Folder() + "/old/1").c_str()));
}

TEST_F(MessageCacheTest, RefusesOtherVersionsAndCutFiles) {
  WriteFileBytes(FilePath("v259"), Bytes().Word(259).Word(0).Str("p").str());
  EXPECT_FALSE(Load("v259"));
  EXPECT_FALSE(Load("missing"));

  // Cut anywhere, a file is an error, never a partial message.
  const std::string whole = ExpectedMultipartFile();
  for (size_t length = 0; length < whole.size(); ++length) {
    WriteFileBytes(FilePath("cut"), whole.substr(0, length));
    EXPECT_FALSE(Load("cut")) << "cut at " << length;
  }
  // A count far beyond the bytes present fails at the end of the file.
  Bytes huge;
  huge.Word(257).Word(0).Str("p").Str("k").Int(0).Int(-1).Str("").Str("").Str("");
  huge.Int(0x7FFFFFFF);
  WriteFileBytes(FilePath("huge"), huge.str());
  EXPECT_FALSE(Load("huge"));
}

TEST_F(MessageCacheTest, RecordsNestedBeyondTheCapAreRefused) {
  // Whole files of nested parts: the message and kMaxDepth levels below it
  // load, one level more does not.
  for (int levels : {CMimeEntity::kMaxDepth + 1, CMimeEntity::kMaxDepth + 2}) {
    Bytes b;
    b.Word(257).Word(0).Str("");
    for (int i = 0; i < levels; ++i) {
      b.Str("").Int(0).Int(-1).Str("").Str("").Str("").Int(0).Int(0).Int(i + 1 < levels ? 1 : 0);
    }
    for (int i = 0; i < levels; ++i) b.Int(0);
    WriteFileBytes(FilePath("deep"), b.str());
    EXPECT_EQ(Load("deep") != nullptr, levels == CMimeEntity::kMaxDepth + 1) << levels;
  }
}

// The part that took the rest of a message over the parts cap is found again
// when the file is read, so the message is written out as it came; a file with
// more parts than the cap is refused like one nested too deep.
TEST_F(MessageCacheTest, AMessageOverThePartsCapLoadsAsItWasSaved) {
  std::string text = "Content-Type: multipart/mixed; boundary=\"XX\"\n\n";
  for (int i = 0; i <= CMimeEntity::kMaxParts; ++i)
    text += "--XX\n\npart " + std::to_string(i) + "\n";
  text += "--XX--\nepi\n";
  auto message = ParseMessage(text);
  std::ostringstream parsed;
  message->WriteToStream(parsed, true);
  ASSERT_TRUE(Save(*message, "k2"));
  auto loaded = Load("k2");
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->GetPartCount(), CMimeEntity::kMaxParts);
  EXPECT_TRUE(loaded->GetPart(CMimeEntity::kMaxParts - 1)->IsRemainderPart());
  std::ostringstream restored;
  loaded->WriteToStream(restored, true);
  EXPECT_EQ(restored.str(), parsed.str());
  EXPECT_NE(restored.str().find("\r\npart 1000\r\n--XX--\r\nepi\r\n"), std::string::npos);

  for (int parts : {CMimeEntity::kMaxParts, CMimeEntity::kMaxParts + 1}) {
    Bytes b;
    b.Word(257).Word(0).Str("");
    b.Str("").Int(0).Int(-1).Str("").Str("").Str("").Int(0).Int(0).Int(parts);
    for (int i = 0; i < parts; ++i) {
      b.Str("").Int(0).Int(-1).Str("").Str("").Str("").Int(0).Int(0).Int(0).Int(0);
    }
    b.Int(0);
    WriteFileBytes(FilePath("many"), b.str());
    EXPECT_EQ(Load("many") != nullptr, parts == CMimeEntity::kMaxParts) << parts;
  }
}

TEST_F(MessageCacheTest, IdsThatCannotBeFileNamesHaveNoCacheFile) {
  auto message = SampleMessage();
  WriteFileBytes(m_tmp.Join("srv/x.mbc"), "keep");
  for (const char* id : {"", ".", "..", "..\\x", "a/b", "a\\b", "c:", "\x01"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(Save(*message, id));
    EXPECT_FALSE(Load(id));
    CString path("unchanged");
    EXPECT_FALSE(MakeMessageCachePath(Folder().c_str(), id, path));
    EXPECT_TRUE(path.IsEmpty());
    DeleteMessageCache(Folder().c_str(), id, m_tmp.path().c_str());
  }
  DeleteMessageCache(Folder().c_str(), "../x", m_tmp.path().c_str());
  EXPECT_EQ(ReadFileBytes(m_tmp.Join("srv/x.mbc")), "keep");
}

TEST_F(MessageCacheTest, DeletionStaysInsideTheGuardFolder) {
  auto message = SampleMessage();
  ASSERT_TRUE(Save(*message, "k1"));
  ASSERT_EQ(0, system(("mkdir -p '" + Folder() + "/k1/1'").c_str()));
  WriteFileBytes(Folder() + "/k1/1/attach.txt", "x");

  // A folder whose path merely contains "cache" is not inside the guard.
  TempFolder other;
  ASSERT_EQ(0, system(("mkdir -p '" + other.Join("cache") + "'").c_str()));
  DeleteMessageCache(Folder().c_str(), "k1", other.Join("cache").c_str());
  EXPECT_TRUE(FileExists(FilePath("k1").c_str()));
  EXPECT_FALSE(RemoveCacheFolder(Folder().c_str(), other.Join("cache").c_str()));

  DeleteMessageCache(Folder().c_str(), "k1", m_tmp.path().c_str());
  EXPECT_FALSE(FileExists(FilePath("k1").c_str()));
  EXPECT_FALSE(FileExists((Folder() + "/k1").c_str()));
  EXPECT_TRUE(RemoveCacheFolder(Folder().c_str(), m_tmp.path().c_str()));
  EXPECT_FALSE(FileExists(Folder().c_str()));
}

// An attachment's lines stay in the cache file until they are needed: what
// the loaded message decodes, writes out and saves again is what the parsed
// message gives, in both string modes, and still so once a newer file was
// renamed over the one it was loaded from.
TEST_F(MessageCacheTest, AttachmentLinesLeftInTheFileGiveWhatTheParsedMessageGives) {
  const std::string head =
      "Message-Id: <m@x>\nContent-Type: multipart/mixed; boundary=\"XX\"\n\n"
      "--XX\nContent-Type: text/plain\n\nhi\n--XX\n"
      "Content-Type: application/octet-stream; name=a.bin\n";
  const struct {
    const char* name;
    std::string part;
  } cases[] = {
      {"Base64OddLinesAndGarbage",
       "Content-Transfer-Encoding: base64\n\nAAEC\nA\nwQF!!\n*Bg=\n=\n" + std::string(70000, 'Q') +
           "\n--XX--\nepi\n"},
      {"QuotedPrintable",
       "Content-Transfer-Encoding: quoted-printable\n\na=3Db=\nc =E3=81\n=\nend\n--XX--\n"},
      // Without its closing boundary the part keeps every line to the end.
      {"CutAtTheEnd", "Content-Transfer-Encoding: base64\n\nAAEC\nAwQF\nBg"},
  };
  for (int mode : {kCacheModePlain, kCacheModeScrambled}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (mode == kCacheModeScrambled ? " scrambled" : ""));
      auto message = ParseMessage(head + c.part);
      ASSERT_TRUE(Save(*message, "k3", mode));
      ASSERT_EQ(message->GetPartCount(), 2);
      message->GetPart(1)->DecodeToFile(m_tmp.Join("parsed.bin").c_str());
      std::ostringstream parsedRaw;
      message->WriteToStream(parsedRaw, true);
      const std::string file = ReadFileBytes(FilePath("k3"));

      auto loaded = Load("k3");
      ASSERT_TRUE(loaded);
      auto other = SampleMessage();
      ASSERT_TRUE(Save(*other, "k3", mode));
      ASSERT_EQ(loaded->GetPartCount(), 2);
      EXPECT_EQ(loaded->GetPart(1)->GetAttachmentFileName(), "a.bin");
      loaded->GetPart(1)->DecodeToFile(m_tmp.Join("loaded.bin").c_str());
      const std::string decoded = ReadFileBytes(m_tmp.Join("parsed.bin"));
      EXPECT_FALSE(decoded.empty());
      EXPECT_EQ(ReadFileBytes(m_tmp.Join("loaded.bin")), decoded);
      ASSERT_TRUE(Save(*loaded, "k3", mode));
      if (mode == kCacheModePlain) {
        EXPECT_EQ(ReadFileBytes(FilePath("k3")), file);
      } else {
        // A scrambled text carries the second it was written in: what the
        // file holds is compared, not its bytes.
        auto again = Load("k3");
        ASSERT_TRUE(again);
        std::ostringstream againRaw;
        again->WriteToStream(againRaw, true);
        EXPECT_EQ(againRaw.str(), parsedRaw.str());
      }
      std::ostringstream loadedRaw;
      loaded->WriteToStream(loadedRaw, true);
      EXPECT_EQ(loadedRaw.str(), parsedRaw.str());
    }
  }
}

// A message shown again goes past its attachment's lines by where the first
// read found them to end, while its file is unchanged; another file at the
// same path (the attachment longer or shorter) is read line by line again.
TEST_F(MessageCacheTest, AMessageReadAgainPassesItsAttachmentLinesAsTheFirstReadDid) {
  auto message = [](size_t lines) {
    std::string text =
        "Message-Id: <m@x>\nContent-Type: multipart/mixed; boundary=\"XX\"\n\n"
        "--XX\nContent-Type: application/octet-stream; name=a.bin\n"
        "Content-Transfer-Encoding: base64\n\n";
    for (size_t i = 0; i < lines; ++i) text += std::string(76, char('A' + i % 26)) + "\n";
    // Parts after the attachment, one with lines of its own, and an epilogue.
    return text +
           "--XX\nContent-Type: text/plain\n\nafter\n--XX\n"
           "Content-Type: application/octet-stream; name=b.bin\n\nshort\n--XX--\nepi\n";
  };
  auto raw = [](CMimeEntity& entity) {
    std::ostringstream out;
    entity.WriteToStream(out, true);
    return out.str();
  };
  auto first = ParseMessage(message(2000));
  ASSERT_TRUE(Save(*first, "k4"));
  // Only a file that has stood still a moment is remembered.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  for (int read = 0; read < 2; ++read) {
    SCOPED_TRACE(read);
    auto loaded = Load("k4");
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->GetPartCount(), 3);
    EXPECT_EQ(raw(*loaded), raw(*first));
  }
  for (size_t lines : {1000, 3000}) {
    SCOPED_TRACE(lines);
    auto other = ParseMessage(message(lines));
    ASSERT_TRUE(Save(*other, "k4"));
    auto loaded = Load("k4");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(raw(*loaded), raw(*other));
  }
}

// The string forms at the limit of the u16 length.
TEST(CacheStringTest, LongTextsTakeTheNulTerminatedForm) {
  TempFolder tmp;
  struct Case {
    size_t length;
    std::string prefix;
    std::string suffix;
  } cases[] = {
      {0, std::string("\x00\x00", 2), ""},
      {65534, std::string("\xFE\xFF", 2), ""},
      {65535, std::string("\xFF\xFF", 2), std::string(1, '\0')},
      {70000, std::string("\xFF\xFF", 2), std::string(1, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string text(c.length, 'a');
    std::ostringstream out;
    CCacheWriter writer(out);
    writer.WriteCacheText(text);
    writer.WriteInt(-2);
    EXPECT_EQ(out.str(), c.prefix + text + c.suffix + std::string("\xFE\xFF\xFF\xFF", 4));

    WriteFileBytes(tmp.Join("s"), out.str());
    CFile file;
    ASSERT_TRUE(file.Open(tmp.Join("s").c_str(), CFile::kRead));
    CCacheInput input(file);
    CCacheReaderV257 reader(input, false);
    std::string back;
    int32_t after = 0;
    EXPECT_TRUE(reader.ReadString(back));
    EXPECT_TRUE(reader.ReadInt(after));
    EXPECT_EQ(back, text);
    EXPECT_EQ(after, -2);
    EXPECT_FALSE(reader.ReadInt(after)) << "nothing beyond the end";
  }
}

TEST(CacheStringTest, ANulInsideATextIsWrittenAsABlank) {
  std::ostringstream out;
  CCacheWriter writer(out);
  writer.WriteCacheText(std::string("a\0b", 3));
  EXPECT_EQ(out.str(), std::string("\x03\x00"
                                   "a b",
                                   5));
}

}  // namespace
