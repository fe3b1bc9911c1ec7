// Reading address book files: every version and flag form, scrambled strings,
// back-references, and books that are cut short, damaged or hostile.
#include "send/address_book.h"

#include <gtest/gtest.h>

#include <string>

#include "send/book_fields.h"
#include "tests/send/book_writer.h"
#include "tests/support/temp_folder.h"

namespace {

using booktest::BookEntry;
using booktest::BookLayout;
using booktest::StreamWriter;

// Hands the string's bytes to LoadBytes as unsigned bytes. The length is passed explicitly, so
// embedded zero bytes count.
BookLoad LoadText(CAddressBook2& book, const std::string& bytes) {
  return book.LoadBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Both entries hold the same text in field 0x20, so the written book contains a repeated string.
BookLayout TwoEntries() {
  BookLayout layout;
  layout.entries = {
      {"Taro", {{kFieldPersonalMailAddress, "taro@example.com"}, {0x20, "Taro"}}},
      {"Hanako", {{kFieldPersonalMailAddress, "hanako@example.com"}, {0x20, "Taro"}}},
  };
  return layout;
}

// Folds three outcomes into one string for comparison: an absent entry gives <no entry>, an entry
// without the field gives <no field>, and otherwise the field's text.
std::string FieldText(const CAddressBook2& book, const char* name, int32_t id) {
  BookFields fields;
  if (!book.CopyEntryFields(name, fields)) return "<no entry>";
  auto field = fields.find(id);
  return field == fields.end() ? "<no field>" : field->second.c_str();
}

// Each row writes the two-entry book with a header version, a scrambling flag, the byte written
// for true and a password, and checks what the reader reports. Version 5 reads as 100 and the
// others as written. A true byte of 'x' still reads as scrambled.
TEST(AddressBookTest, EveryVersionAndFlagFormReadsItsEntries) {
  const struct {
    uint32_t version;
    bool scrambled;
    char trueByte;
    std::string password;
    int readVersion;
  } cases[] = {
      {5, false, '1', "", 100},    {100, true, '1', "", 100},   {100, false, '1', "pw", 100},
      {200, false, '1', "", 200},  {200, true, 'x', "pw", 200}, {201, true, '1', "", 201},
      {201, false, '\0', "", 201},
  };
  for (const auto& c : cases) {
    BookLayout layout = TwoEntries();
    layout.version = c.version;
    layout.scrambled = c.scrambled;
    layout.trueByte = c.trueByte;
    layout.password = c.password;
    layout.displayName = "Stored name";
    CAddressBook2 book;
    ASSERT_EQ(LoadText(book, booktest::WriteBook(layout)), BookLoad::kOpened) << c.version;
    EXPECT_EQ(book.GetVersion(), c.readVersion);
    EXPECT_EQ(book.HasScrambledStrings(), c.scrambled) << c.version << c.trueByte;
    EXPECT_EQ(book.HasPassword(), !c.password.empty());
    EXPECT_EQ(book.GetEntryCount(), 2u);
    EXPECT_EQ(FieldText(book, "Hanako", kFieldPersonalMailAddress), "hanako@example.com");
    // The second "Taro" is a back-reference to the first.
    EXPECT_EQ(FieldText(book, "Hanako", 0x20), "Taro");
    // Only version 200 keeps the stored display name; every other version gives an empty one.
    EXPECT_EQ(std::string(book.GetDisplayName()), c.version == 200 ? "Stored name" : "");
  }
}

TEST(AddressBookTest, EntryNamesMatchWithLetterCase) {
  CAddressBook2 book;
  ASSERT_EQ(LoadText(book, booktest::WriteBook(TwoEntries())), BookLoad::kOpened);
  EXPECT_EQ(FieldText(book, "Taro", kFieldPersonalMailAddress), "taro@example.com");
  // The lookup is case-sensitive, so the lower-case name finds nothing.
  EXPECT_EQ(FieldText(book, "taro", kFieldPersonalMailAddress), "<no entry>");
}

TEST(AddressBookTest, AFlagByteOfZeroIsFalseAndAnEmptyFileIsAnEmptyBook) {
  BookLayout layout = TwoEntries();
  layout.version = 200;
  CAddressBook2 book;
  ASSERT_EQ(LoadText(book, booktest::WriteBook(layout)), BookLoad::kOpened);
  EXPECT_FALSE(book.HasScrambledStrings());
  EXPECT_FALSE(book.HasPassword());
  // Reloading the same object from zero bytes opens and leaves no entries, so a load replaces what
  // an earlier load read.
  ASSERT_EQ(LoadText(book, ""), BookLoad::kOpened);
  EXPECT_EQ(book.GetEntryCount(), 0u);
}

// The load checks the stored password against itself; another password does
// not open the book.
TEST(AddressBookTest, APasswordMarksTheBookButTheLoadOpensIt) {
  BookLayout layout = TwoEntries();
  layout.password = "secret";
  CAddressBook2 book;
  ASSERT_EQ(LoadText(book, booktest::WriteBook(layout)), BookLoad::kOpened);
  // CheckPassword takes the scrambled form that the writer's Scramble produces, not the plain
  // text.
  EXPECT_TRUE(book.CheckPassword(booktest::Scramble("secret").c_str()));
  EXPECT_FALSE(book.CheckPassword(booktest::Scramble("guess").c_str()));
  // The load reports kOpened, yet CopyEntryFields finds no Taro in the password book.
  EXPECT_EQ(FieldText(book, "Taro", kFieldPersonalMailAddress), "<no entry>");
}

// Load takes the file path and the folder it must lie in, and the display name is the file's title
// without its extension. The same file checked against another folder, and a file that does not
// exist, both give kMissing.
TEST(AddressBookTest, AFileTakesItsTitleAsDisplayNameAndMustLieInItsFolder) {
  TempFolder folder;
  WriteFileBytes(folder.Join("Friends.ADB"), booktest::WriteBook(TwoEntries()));
  CAddressBook2 book;
  const std::string path = folder.Join("Friends.ADB");
  ASSERT_EQ(book.Load(path.c_str(), folder.path().c_str()), BookLoad::kOpened);
  EXPECT_EQ(std::string(book.GetDisplayName()), "Friends");
  TempFolder other;
  EXPECT_EQ(book.Load(path.c_str(), other.path().c_str()), BookLoad::kMissing);
  EXPECT_EQ(book.Load(folder.Join("none.adb").c_str(), folder.path().c_str()), BookLoad::kMissing);
}

// Cut anywhere, a book never opens with a collection missing; cut inside the
// entry dictionary it keeps the entries read whole.
TEST(AddressBookTest, ATruncatedBookFailsOrKeepsWhatWasReadWhole) {
  const std::string whole = booktest::WriteBook(TwoEntries());
  const std::string marker("\x88\x88\0\0", 4);
  // Finds the third occurrence of the marker, with each search starting one byte past the previous
  // hit.
  size_t third = whole.find(marker, whole.find(marker, whole.find(marker) + 1) + 1);
  ASSERT_NE(third, std::string::npos);
  // The entry dictionary has begun once its marker and its tag are read.
  const size_t begun = third + 4 + 2;
  // Every prefix from one byte up to one short of the whole book is tried. For example, if the
  // third marker sat at offset 40, cuts from 46 on must open.
  for (size_t cut = 1; cut < whole.size(); ++cut) {
    CAddressBook2 book;
    BookLoad result = LoadText(book, whole.substr(0, cut));
    // Before the dictionary has begun, any result except kOpened is accepted.
    if (cut < begun) {
      EXPECT_NE(result, BookLoad::kOpened) << cut;
      continue;
    }
    ASSERT_EQ(result, BookLoad::kOpened) << cut;
    EXPECT_LE(book.GetEntryCount(), 2u);
    // When only one entry survives the cut, it must be Taro with its field intact.
    if (book.GetEntryCount() == 1) {
      EXPECT_EQ(FieldText(book, "Taro", 0x20), "Taro") << cut;
    }
  }
}

// Builds a book whose last session is given raw, after two empty sessions.
std::string WithEntrySession(const std::string& session) {
  // The header comes from a default BookLayout; the two sessions use tags 0x8033 and 0x8022, each
  // with a count word of 0.
  BookLayout layout;
  StreamWriter out;
  booktest::WriteHeader(layout, out);
  out.Marker();
  out.Tag(0x8033);
  out.Word(0);
  out.Marker();
  out.Tag(0x8022);
  out.Word(0);
  return out.Bytes() + session;
}

// Writes a marker, the tag and the count word; callers append the items that the count announces.
StreamWriter Session(uint16_t tag, uint32_t count) {
  StreamWriter out;
  out.Marker();
  out.Tag(tag);
  out.Word(count);
  return out;
}

// In every row the load leaves no entries. A count or string length larger than the data that
// follows still opens the book. Nesting 100000 levels, a text where an association belongs, a
// reference to the wrong kind of object, a forward reference, a nil session, a 0x8033 session, an
// unknown class tag and a bad marker all give kDamaged.
TEST(AddressBookTest, HostileBooksAreRefusedWithoutHarm) {
  StreamWriter hugeCount = Session(0x8022, 0xFFFFFFFF);
  StreamWriter hugeString = Session(0x8022, 1);
  hugeString.Tag(0x8008);
  hugeString.Tag(1004);
  hugeString.Word(0xFFFFFFF0);
  // Each 0x8033 tag with a count of 1 opens another level inside the previous one.
  StreamWriter deep = Session(0x8022, 1);
  deep.Tag(0x8008);
  for (int i = 0; i < 100000; ++i) {
    deep.Tag(0x8033);
    deep.Word(1);
  }
  StreamWriter textInDictionary = Session(0x8022, 1);
  textInDictionary.Tag(0x800B);
  textInDictionary.String("x");
  StreamWriter referenceToText = Session(0x8022, 2);
  referenceToText.Tag(0x8008);
  referenceToText.Tag(0x800B);
  referenceToText.String("k");
  referenceToText.Tag(0x800A);
  referenceToText.Word(1);
  referenceToText.Reference(3);  // the key text, not an association
  StreamWriter forward = Session(0x8022, 1);
  // Objects are numbered as they are read and only the session's dictionary exists yet, so
  // reference 5 points ahead.
  forward.Reference(5);
  StreamWriter nilSession;
  // The session marker is followed by reference 0 instead of a tag.
  nilSession.Marker();
  nilSession.Reference(0);
  StreamWriter listSession = Session(0x8033, 0);
  StreamWriter unknownClass = Session(0x8022, 1);
  unknownClass.Tag(0x888E);
  StreamWriter badMarker;
  // The word 0x8889 stands where the session marker belongs.
  badMarker.Word(0x8889);
  badMarker.Tag(0x8022);
  badMarker.Word(0);
  const struct {
    const char* what;
    std::string bytes;
    BookLoad result;
  } cases[] = {
      {"huge count", WithEntrySession(hugeCount.Bytes()), BookLoad::kOpened},
      {"huge string", WithEntrySession(hugeString.Bytes()), BookLoad::kOpened},
      {"deep nesting", WithEntrySession(deep.Bytes()), BookLoad::kDamaged},
      {"text in a dictionary", WithEntrySession(textInDictionary.Bytes()), BookLoad::kDamaged},
      {"reference to a text", WithEntrySession(referenceToText.Bytes()), BookLoad::kDamaged},
      {"forward reference", WithEntrySession(forward.Bytes()), BookLoad::kDamaged},
      {"nil session", WithEntrySession(nilSession.Bytes()), BookLoad::kDamaged},
      {"list for a dictionary", WithEntrySession(listSession.Bytes()), BookLoad::kDamaged},
      {"unknown class", WithEntrySession(unknownClass.Bytes()), BookLoad::kDamaged},
      {"bad marker", WithEntrySession(badMarker.Bytes()), BookLoad::kDamaged},
      {"unknown version", std::string("\x65\0\0\0", 4), BookLoad::kUnknownVersion},
      {"half a version", std::string("\xC9\0", 2), BookLoad::kTruncated},
      {"no sessions", WithEntrySession("").substr(0, 16), BookLoad::kTruncated},
  };
  for (const auto& c : cases) {
    CAddressBook2 book;
    EXPECT_EQ(LoadText(book, c.bytes), c.result) << c.what;
    EXPECT_EQ(book.GetEntryCount(), 0u) << c.what;
  }
}

// A collection may hold itself or a record of an enclosing one; the lookup
// still ends and finds the entry that is well formed.
TEST(AddressBookTest, BackReferenceLoopsLoadAndLookupsEnd) {
  // Objects are numbered in reading order, starting with the session's dictionary as 1, which the
  // numbers on the lines below follow; the dictionary's three items are association 2, association
  // 2 again, and association 4.
  StreamWriter loop = Session(0x8022, 3);
  loop.Tag(0x8008);  // 2: an association whose value is the dictionary itself
  loop.Tag(1004);    // 3
  loop.String("Loop");
  loop.Word(0);
  loop.Word(0);
  loop.Reference(1);
  loop.Reference(2);  // the same association again
  loop.Tag(0x8008);   // 4: Taro, whose fields hold an association of the outer level
  loop.Tag(1004);     // 5
  loop.String("Taro");
  loop.Word(0);
  loop.Word(0);
  // Taro's value is a nested dictionary of two items: a back-reference to association 4 of the
  // outer level, and a new association of the personal mail address field to the text at 9.
  loop.Tag(0x8022);  // 6
  loop.Word(2);
  loop.Reference(4);
  loop.Tag(0x8008);  // 7
  loop.Tag(0x800A);  // 8
  loop.Word(kFieldPersonalMailAddress);
  loop.Tag(1001);  // 9
  loop.String("taro@example.com");
  CAddressBook2 book;
  ASSERT_EQ(LoadText(book, WithEntrySession(loop.Bytes())), BookLoad::kOpened);
  // The repeated association counts as its own entry, giving three entries, two of them named
  // Loop.
  EXPECT_EQ(book.GetEntryCount(), 3u);
  // The lookup for Loop ends even though its value is the dictionary that holds it, and finds no
  // mail field. Taro's field is found past the back-reference to its outer association.
  EXPECT_EQ(FieldText(book, "Loop", kFieldPersonalMailAddress), "<no field>");
  EXPECT_EQ(FieldText(book, "Taro", kFieldPersonalMailAddress), "taro@example.com");
}

}  // namespace
