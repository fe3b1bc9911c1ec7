// The saved list read as a view must give what the object reader gives for
// the same bytes: the same rows, or the same refusal, whatever the file holds.
#include "mail/store/saved_list_view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/date_time_format.h"
#include "mail/mime/header_field.h"
#include "mail/mime/mime_entity.h"
#include "mail/store/cache_writer.h"
#include "mail/store/message_list.h"
#include "tests/mail/store/store_test_support.h"
#include "tests/support/temp_folder.h"

using storetest::Bytes;
using storetest::ParseMessage;

namespace {

// Everything a page or a sort can read of a made row.
std::string Describe(CMimeEntity& message) {
  // Writes the key, counters, flags, decoded texts and date of one row, then each header field in
  // order with its stored value, then each part by recursion under a "part " prefix. Two rows
  // describe alike only if every value a page or a sort reads agrees, including header order.
  std::ostringstream out;
  out << "key=" << message.GetKey().str() << " seq=" << message.GetSequenceNumber()
      << " size=" << message.GetSize() << " state=" << message.GetReadState()
      << " multipart=" << message.IsMultipart() << " boundary=" << message.GetBoundary().str()
      << " subject=" << message.SubjectText().str() << " from=" << message.FromText().str()
      << " date=" << (message.GetDate() ? std::to_string(*message.GetDate()) : "none")
      << " priority=" << message.GetPriority() << " read=" << message.GetReadStatus() << "\n";
  for (int i = 0; i < message.GetHeaderCount(); ++i) {
    out << "  " << message.GetHeaderAt(i)->GetName() << ": "
        << message.GetHeaderAt(i)->GetStoredValue() << "\n";
  }
  // The recursion goes as deep as the row's parts nest, and loaded lists refuse nesting past
  // CMimeEntity::kMaxDepth.
  for (int i = 0; i < message.GetPartCount(); ++i) out << "part " << Describe(*message.GetPart(i));
  return out.str();
}

// What either reader makes of the bytes: "refused", or the list text and rows.
std::string ThroughObjects(const std::string& bytes) {
  // The object reader only loads from a path, so the bytes go through a temporary file that is
  // removed when tmp leaves scope.
  TempFolder tmp;
  const std::string path = tmp.Join("$_list_$.dat");
  WriteFileBytes(path, bytes);
  CMessageList list;
  // A failed Load gives the single word "refused", so a refusal compares equal only to a refusal
  // from the view.
  if (!list.Load(path.c_str())) return "refused";
  std::string text = "list=" + list.GetListText().str() + "\n";
  for (int i = 0; i < list.GetCount(); ++i) text += Describe(*list.GetAt(i));
  return text;
}

// FromBytes gives no view for bytes it refuses, and each row is filled into a fresh entity so
// nothing carries over from the row before. A row that cannot be made names its index, so a
// mismatch shows where the readers part.
std::string ThroughView(const std::string& bytes) {
  std::shared_ptr<const CSavedListView> view = CSavedListView::FromBytes(bytes);
  if (!view) return "refused";
  std::string text = "list=" + view->GetListText().str() + "\n";
  for (int i = 0; i < view->GetCount(); ++i) {
    CMimeEntity row;
    if (!view->Fill(i, row)) return text + "row " + std::to_string(i) + " not made";
    text += Describe(row);
  }
  return text;
}

// The sender is an encoded word, so the row's decoded sender text differs from its stored header
// value.
const char kPlain[] =
    "From: =?ISO-2022-JP?B?GyRCOzNFREJATzobKEI=?= <a@example.com>\n"
    "Subject: hello\n"
    "Message-Id: <One@Example>\n"
    "Date: Tue, 15 Dec 2026 14:30:00 +0900\n"
    "X-Priority: 1\n"
    "Status: RO\n"
    "\n"
    "body\n";

// Two parts, the second with a name parameter, so the parts are described one after the other.
const char kMultipart[] =
    "Content-Type: multipart/mixed; boundary=B\n"
    "Subject: two\n"
    "\n"
    "--B\n"
    "Content-Type: text/plain\n"
    "\n"
    "x\n"
    "--B\n"
    "Content-Type: application/octet-stream; name=\"a.bin\"\n"
    "\n"
    "y\n"
    "--B--\n";

// No date, no sender, and a subject of bytes no charset makes sense of.
const char kOdd[] =
    "Subject: \x82\xa0\xff\x01\x7f end\n"
    "\n"
    "z\n";

// The first message keeps no set key and is found by its Message-Id; the list text is the key
// appended last, "UID3", or "UID4" with a big subject. EXPECT_TRUE is used because gtest's ASSERT
// macros need a function that returns void.
std::string SavedFile(int mode, const std::string& bigSubject = "") {
  CMessageList list;
  list.Append(ParseMessage(kPlain));
  auto multipart = ParseMessage(kMultipart);
  multipart->SetKey("UID2");
  multipart->SetSize(200);
  list.Append(std::move(multipart));
  auto odd = ParseMessage(kOdd);
  odd->SetKey("UID3");
  list.Append(std::move(odd));
  // A 70000-byte subject is longer than a string with a short length can hold, so it is saved in
  // the long form.
  if (!bigSubject.empty()) {
    auto big = ParseMessage("Subject: " + bigSubject + "\n\nbody\n");
    big->SetKey("UID4");
    list.Append(std::move(big));
  }
  TempFolder tmp;
  const std::string path = tmp.Join("saved.dat");
  EXPECT_TRUE(list.Save(path.c_str(), mode, "param"));
  return ReadFileBytes(path);
}

// A summary with one part, nested depth times.
std::string NestedSummary(int depth) {
  // Each level is a multipart summary with an empty key, size 1, state 0, boundary "--B", no
  // fields and one part, so depth levels wrap one plain leaf that has no fields and no parts.
  Bytes b;
  for (int i = 0; i < depth; ++i) b.Str("").Int(1).Int(0).Flag(true).Str("--B").Int(0).Int(1);
  b.Str("").Int(1).Int(0).Flag(false).Str("").Int(0).Int(0);
  return b.str();
}

// Version 257, mode word 0, an empty parameter, the list text, then the message count, which may
// be negative or zero.
std::string ListHead(int count, const char* text = "K") {
  Bytes b;
  b.Word(257).Word(0).Str("").Str(text).Int(count);
  return b.str();
}

// A plain summary of size 10 and state -1 with no boundary; fields alternate name and value, so
// the field count is half the strings, and it ends with zero parts.
std::string Summary(const std::string& key, std::vector<std::string> fields) {
  Bytes b;
  b.Str(key).Int(10).Int(-1).Flag(false).Str("").Int(int32_t(fields.size() / 2));
  for (const std::string& f : fields) b.Str(f);
  b.Int(0);
  return b.str();
}

// Laid out as the row block of a saved list: subject, sender "from", a dated flag, the seconds as
// low half 1797312600 and high half 0, then priority and read status.
std::string RowValues(const std::string& subject, int priority, int readStatus) {
  Bytes b;
  b.Str(subject).Str("from").Flag(true).Int(1797312600).Int(0).Int(priority).Int(readStatus);
  return b.str();
}

// Overwrites four bytes at at with value, lowest byte first; for example, 4 becomes 04 00 00 00.
// at + 4 must not pass the end of bytes.
std::string WithInt(std::string bytes, size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char((uint32_t(value) >> (8 * i)) & 0xFF);
  return bytes;
}

// Every proper prefix of each saved file, from empty to one byte short, must read the same through
// both readers, whether as rows or as a refusal.
TEST(SavedListViewTest, GivesWhatTheObjectReaderGivesForEveryCutOfASavedFile) {
  for (int mode : {kCacheModePlain, kCacheModeScrambled}) {
    const std::string whole = SavedFile(mode);
    const std::string rows = ThroughObjects(whole);
    ASSERT_NE(rows, "refused");
    EXPECT_EQ(ThroughView(whole), rows);
    int refused = 0;
    for (size_t cut = 0; cut < whole.size(); ++cut) {
      const std::string part = whole.substr(0, cut);
      const std::string expected = ThroughObjects(part);
      ASSERT_EQ(ThroughView(part), expected) << "mode " << mode << ", cut at " << cut;
      // Counts the cuts the object reader refuses; with size - 1 expected, exactly one cut (the
      // one right after the summaries) reads.
      refused += expected == "refused";
    }
    // Only a cut just after the summaries leaves a readable (older) file.
    EXPECT_EQ(refused, int(whole.size()) - 1) << mode;
  }
}

TEST(SavedListViewTest, GivesWhatTheObjectReaderGivesForHostileFiles) {
  const std::string plain = SavedFile(kCacheModePlain);
  const std::string big = SavedFile(kCacheModePlain, std::string(70000, 'S'));
  // The count stands after the version, mode, parameter and list text.
  const size_t count = 4 + 2 + 5 + 2 + 4;
  const std::string head2 = ListHead(2);
  const std::string two = Summary("a", {"Subject", "x"}) + Summary("b", {});
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"version 258", Bytes().Word(258).Word(0).Str("").Str("").Int(0).str()},
      {"no messages", ListHead(0)},
      {"negative count", ListHead(-1)},
      {"more messages than records", WithInt(plain, count, 4)},
      {"a count beyond any file", WithInt(plain, count, 0x7fffffff)},
      {"a huge field", big},
      {"a huge field cut short", big.substr(0, big.size() / 2)},
      {"a long form without its end",
       ListHead(1) + Bytes().Word(0xFFFF).str() + std::string(100, 'k')},
      {"a field count beyond the file",
       ListHead(1) + Bytes().Str("a").Int(1).Int(0).Flag(false).Str("").Int(0x7fffffff).str()},
      {"binary bytes and NULs in fields",
       head2 + Summary(std::string("a\0b", 3), {"Subject", std::string("\0\xff\x80", 3)}) +
           Summary("b", {std::string("\x01\x02", 2), "v"})},
      {"the older form: no row block", head2 + two},
      {"texts only",
       head2 + two + Bytes().Int(0x31545751).Str("s1").Str("f1").Str("").Str("").str()},
      {"texts only, one row missing",
       head2 + two + Bytes().Int(0x31545751).Str("s1").Str("f1").str()},
      {"row values",
       head2 + two + Bytes().Int(0x32545751).str() + RowValues("s1", 5, 1) + RowValues("s2", 1, 0)},
      {"row values then more bytes", head2 + two + Bytes().Int(0x32545751).str() +
                                         RowValues("s1", 5, 1) + RowValues("s2", 1, 0) + "junk"},
      {"a priority out of range",
       head2 + two + Bytes().Int(0x32545751).str() + RowValues("s1", 6, 1) + RowValues("s2", 1, 0)},
      {"a read status out of range",
       head2 + two + Bytes().Int(0x32545751).str() + RowValues("s1", 1, 2) + RowValues("s2", 1, 0)},
      {"an unknown mark", head2 + two + Bytes().Int(0x33545751).str()},
      {"a mark cut short", head2 + two + "QW"},
      {"parts nested as deep as allowed", ListHead(1) + NestedSummary(CMimeEntity::kMaxDepth)},
      {"parts nested deeper", ListHead(1) + NestedSummary(CMimeEntity::kMaxDepth + 1)},
      {"a negative part count",
       ListHead(1) + Bytes().Str("a").Int(1).Int(0).Flag(true).Str("").Int(0).Int(-1).str()},
      {"version 256", Bytes()
                          .Word(256)
                          .Word(0)
                          .OldStr("p")
                          .OldStr("K")
                          .Int(1)
                          .OldStr("a")
                          .Int(3)
                          .Int(1)
                          .Flag(false)
                          .OldStr("")
                          .Int(1)
                          .OldStr("Subject")
                          .OldStr("old")
                          .Int(0)
                          .Int(0x31545751)
                          .OldStr("s")
                          .OldStr("f")
                          .str()},
  };
  // Both readers may refuse; only a difference between them fails.
  for (const auto& c : cases) {
    EXPECT_EQ(ThroughView(c.bytes), ThroughObjects(c.bytes)) << c.what;
  }
  // Without this check the big file could pass the loop by both readers refusing it.
  EXPECT_NE(ThroughView(big), "refused");
  // Nesting one level past the limit must be refused, not merely refused alike.
  EXPECT_EQ(ThroughView(ListHead(1) + NestedSummary(CMimeEntity::kMaxDepth + 1)), "refused");
}

// The second row's date flag is false while its seconds are 7, and its priority 2 lies inside the
// range the hostile cases reject past.
TEST(SavedListViewTest, KeepsTheValuesASortReadsWithoutMakingRows) {
  const std::string bytes =
      ListHead(2) + Summary("a", {}) + Summary("b", {}) + Bytes().Int(0x32545751).str() +
      RowValues("s1", 5, 1) +
      Bytes().Str("s2").Str("f2").Flag(false).Int(7).Int(0).Int(2).Int(0).str();
  std::shared_ptr<const CSavedListView> view = CSavedListView::FromBytes(bytes);
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->HasRowValues());
  ASSERT_EQ(view->GetCount(), 2);
  EXPECT_EQ(view->GetSize(1), 10);
  ASSERT_TRUE(view->GetDate(0));
  EXPECT_EQ(*view->GetDate(0), 1797312600);
  EXPECT_EQ(view->GetDate(1), nullptr);  // its flag says none, whatever the seconds
  EXPECT_EQ(view->GetPriority(0), 5);
  EXPECT_EQ(view->GetPriority(1), 2);
}

// The process's zone set to TZ=value for a scope; then back as it was.
class ZoneScope {
 public:
  // m_had tells an unset TZ from one set to an empty value, so the destructor can bring back
  // exactly the state it found.
  explicit ZoneScope(const char* value) {
    if (const char* old = std::getenv("TZ")) m_old = old;
    m_had = std::getenv("TZ") != nullptr;
    Set(value);
  }
  // Restores the saved value, or removes TZ if it had none.
  ~ZoneScope() { m_had ? Set(m_old.c_str()) : Unset(); }
  static void Set(const char* value) {
    // The last argument 1 replaces any value already set, and tzset makes later local-time
    // conversions use the new zone.
    setenv("TZ", value, 1);
    tzset();
  }

 private:
  static void Unset() {
    unsetenv("TZ");
    tzset();
  }
  bool m_had = false;
  std::string m_old;
};

// A row's short date is made when the view is read, in the zone of that
// moment: it serves only while the process keeps a zone of that offset.
TEST(SavedListViewTest, KeepsRowDateTextsForTheZoneTheyWereMadeInOnly) {
  const std::string bytes = SavedFile(kCacheModePlain);
  const struct {
    const char* made;
    const char* shown;
    bool hold;
  } cases[] = {
      {"JST-9", "JST-9", true},
      {"JST-9", "KST-9", true},  // the same offset under another name
      {"JST-9", "UTC0", false},
      {"UTC0", "JST-9", false},
      {"JST-9", "JST-9JDT", false},  // a zone with daylight saving
      {"JST-9JDT", "JST-9JDT", false},
  };
  // The outer scope restores the process zone after the loop; the Set calls inside only switch the
  // zone while the scope lasts.
  ZoneScope zone("UTC0");
  for (const auto& c : cases) {
    // The view makes its short date texts in this zone when it is read; the zone is then changed
    // before asking whether those texts still serve.
    ZoneScope::Set(c.made);
    std::shared_ptr<const CSavedListView> view = CSavedListView::FromBytes(bytes);
    ASSERT_TRUE(view);
    ZoneScope::Set(c.shown);
    EXPECT_EQ(view->DateTextsHold(), c.hold) << c.made << " " << c.shown;
    // Texts that no longer hold are not compared, since the view's shown date would differ from
    // one made now.
    if (!c.hold) continue;
    const CSavedListView::Shown* first = view->GetShown(0);
    ASSERT_TRUE(first && first->dated);
    // Formats the first row's date afresh in the current zone and compares it with the text the
    // view stored as an offset and length into its shown text.
    char text[CDateTimeFormat::kShortDateTimeSize];
    CDateTimeFormat(first->date).WriteShortDateTime(text);
    EXPECT_EQ(std::string(view->ShownText(first->dateText), first->dateText.length), text);
  }
}

}  // namespace
