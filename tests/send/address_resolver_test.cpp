// Resolving "<book>:<entry>" references through the books a user sees: the
// shared books, the books of the user's level and the user's own.
#include "send/address_resolver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "send/address_book_set.h"
#include "send/book_fields.h"
#include "tests/send/book_writer.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using booktest::BookLayout;

// kShared and kPersonal equal the default common and user titles that CSystemSettings gives when
// qnshare.ini sets none, so they appear in display names built with the default style "[%s]%s".
const std::string kShared = "\x8B\xA4\x97\x4C";    // 共有
const std::string kPersonal = "\x8C\xC2\x90\x6C";  // 個人

class AddressResolverTest : public ::testing::Test {
 protected:
  // Builds an install where alice is at _level03, admin at _level00 and bob at an unknown level,
  // with one shared book, one book each for levels 03 and 02, and a book of alice's own.
  void SetUp() override {
    // MaxUserLevel=4 keeps the keys _level00 to _level03, so all three titled levels count as
    // known.
    Write("qnshare.ini",
          "[Settings]\r\nMaxUserLevel=4\r\n_level00=Admins\r\n_level02=Guests\r\n"
          "_level03=Staff\r\n");
    User("alice", "_level03");
    User("admin", "_level00");
    User("bob", "_level09");  // no such level: the default, which has no books
    BookLayout team;
    // Each entry exercises one rule of expansion: a single address, an address picked by the
    // choice field, a name holding quotes and a comma, an address with a space, two addresses in
    // one field, and an entry with no mail field at all.
    team.entries = {
        {"Taro", {{kFieldPersonalMailAddress, "taro@shared.example"}}},
        {"Yamada, Hanako",
         {{kFieldPersonalMailAddress, "hanako@home.example"},
          {kFieldMailAddressChoice, "2"},
          {kFieldPersonalMailAddress + 2, "hanako@mobile.example"}}},
        {"\"Quote\", Q", {{kFieldPersonalMailAddress, "q@shared.example"}}},
        {"Spaced", {{kFieldPersonalMailAddress, "a b@shared.example"}}},
        {"Two", {{kFieldPersonalMailAddress, "a@x.example,b@y.example"}}},
        {"Nameless", {{0x20, "no address"}}},
    };
    Book("users/_common/addrbook/Team.adb", team);
    BookLayout staff;
    // A version 100 book with scrambled strings and an upper-case extension must still be found
    // and read.
    staff.version = 100;
    staff.scrambled = true;
    staff.entries = {{"Jiro", {{kFieldPersonalMailAddress, "jiro@staff.example"}}}};
    Book("users/_level03/addrbook/Staff.ADB", staff);
    BookLayout guests;
    guests.entries = {{"Guest", {{kFieldPersonalMailAddress, "guest@guests.example"}}}};
    // alice at level 03 cannot reach this level 02 book, but admin can.
    Book("users/_level02/addrbook/guests.adb", guests);
    BookLayout own;
    // Version 200 stores a display name, but references go by the file name Private, so
    // "Mine:Saburo" fails below.
    own.version = 200;
    own.displayName = "Mine";
    own.entries = {{"Saburo",
                    {{kFieldPersonalMailAddress, "saburo@home.example"},
                     {kFieldCompanyMailAddress, "saburo@work.example"}}}};
    Book("users/alice/addrbook/Private.adb", own);
    // A folder whose name ends in .adb is not taken for a book, so "folder:x" fails.
    fs::create_directories(m_install.Join("users/alice/addrbook/folder.adb"));
  }

  void Write(const std::string& name, const std::string& bytes) {
    fs::create_directories(fs::path(m_install.Join(name)).parent_path());
    WriteFileBytes(m_install.Join(name), bytes);
  }
  void User(const std::string& name, const std::string& level) {
    Write("users/" + name + "/userinfo.ini", "[Settings]\r\nUserLevel=" + level + "\r\n");
  }
  void Book(const std::string& name, const BookLayout& layout) {
    Write(name, booktest::WriteBook(layout));
  }

  // Each resolver reads the install's qnshare.ini for one user and appends every report line it
  // emits to m_reports.
  CAddressResolver Resolver(const char* user) {
    return CAddressResolver(m_install.Join("qnshare.ini").c_str(), user,
                            [this](const CString& line) { m_reports.push_back(line.c_str()); });
  }

  TempFolder m_install;
  std::vector<std::string> m_reports;
};

// Book names match without case and may carry their display prefix, but entry names match exactly.
// A name's own quotes are dropped, and a name with a comma is quoted again. An address with a
// space or a comma, or no address, fails. Tokens that are not "<book>:<entry>", including ones
// with an empty book or entry, come back unchanged with success, while an empty token fails. A
// user without userinfo.ini, or named "_common", resolves nothing.
TEST_F(AddressResolverTest, ReferencesResolveInTheBooksTheUserSees) {
  const struct {
    const char* user;
    std::string token;
    bool resolved;
    std::string out;
  } cases[] = {
      {"alice", "\"[" + kShared + "]Team:Taro\"", true, "Taro <taro@shared.example>"},
      {"alice", " \"team:Taro\" ", true, "Taro <taro@shared.example>"},
      {"alice", "\"[" + kShared + "]Team:taro\"", false, ""},
      {"alice", "\"Team:Yamada, Hanako\"", true, "\"Yamada, Hanako\" <hanako@mobile.example>"},
      {"alice", "\"Team:\"Quote\", Q\"", true, "\"Quote, Q\" <q@shared.example>"},
      {"alice", "\"Team:Spaced\"", false, ""},
      {"alice", "\"Team:Two\"", false, ""},
      {"alice", "\"Team:Nameless\"", false, ""},
      {"alice", "\"[Staff]Staff:Jiro\"", true, "Jiro <jiro@staff.example>"},
      {"alice", "\"staff:Jiro\"", true, "Jiro <jiro@staff.example>"},
      {"alice", "\"guests:Guest\"", false, ""},
      {"alice", "\"[" + kPersonal + "]Private:Saburo\"", true, "Saburo <saburo@work.example>"},
      {"alice", "\"Mine:Saburo\"", false, ""},  // a stored name is not the display name
      {"alice", "\"folder:x\"", false, ""},
      {"alice", "\"Unknown:Taro\"", false, ""},
      {"alice", "bob@example.com", true, "bob@example.com"},
      {"alice", "\"no colon\"", true, "\"no colon\""},
      {"alice", "\":\"", true, "\":\""},
      {"alice", "\":Taro\"", true, "\":Taro\""},
      {"alice", "\"Team:\"", true, "\"Team:\""},
      {"alice", "", false, ""},
      {"admin", "\"[Guests]guests:Guest\"", true, "Guest <guest@guests.example>"},
      {"admin", "\"[Staff]Staff:Jiro\"", true, "Jiro <jiro@staff.example>"},
      {"admin", "\"Team:Taro\"", true, "Taro <taro@shared.example>"},
      {"bob", "\"Team:Taro\"", true, "Taro <taro@shared.example>"},
      {"bob", "\"Staff:Jiro\"", false, ""},
      {"nobody", "\"Team:Taro\"", false, ""},
      {"_common", "\"Team:Taro\"", false, ""},
  };
  for (const auto& c : cases) {
    // A new resolver per row, so each row is resolved for its own user alone.
    CAddressResolver resolver = Resolver(c.user);
    CString out;
    EXPECT_EQ(resolver.ExpandRecipient(c.token.c_str(), out), c.resolved) << c.user << c.token;
    if (c.resolved) {
      EXPECT_EQ(std::string(out), c.out) << c.user << c.token;
    }
  }
  // Lookup failures are silent, unlike the damaged books of the last test.
  EXPECT_TRUE(m_reports.empty());
}

TEST_F(AddressResolverTest, BooksAreDescribedInTheOrderTheyAreSearched) {
  CAddressResolver admin = Resolver("admin");
  const CAddressBookSet* set = admin.GetBookSet();
  ASSERT_NE(set, nullptr);
  std::string seen;
  BookDescription book;
  // GetBook is walked by index until it returns false, which gives the search order: shared books
  // first, then the level books by level key, then the user's own.
  for (int i = 0; set->GetBook(i, book); ++i) {
    seen += std::string(book.id) + "|" + book.displayName.c_str() + "|" + book.groupKey.c_str() +
            "|" + std::to_string(book.kind) + "|" + book.rightsText.c_str() + "\n";
  }
  // admin sees the books of every level with full rights and has no book of its own, so there are
  // three.
  EXPECT_EQ(seen, "AddresBook0|[" + kShared + "]Team|_common|1|Read, Write, Delete\n" +
                      "AddresBook1|[Guests]guests|_level02|2|Read, Write, Delete\n" +
                      "AddresBook2|[Staff]Staff|_level03|2|Read, Write, Delete\n");
  // alice gets only Read on her own level's Staff book, but full rights on her private one.
  CAddressResolver alice = Resolver("alice");
  ASSERT_TRUE(alice.GetBookSet()->GetBook(2, book));
  EXPECT_EQ(std::string(book.displayName), "[" + kPersonal + "]Private");
  EXPECT_EQ(book.kind, kBookPrivate);
  EXPECT_EQ(std::string(book.rightsText), "Read, Write, Delete");
  ASSERT_TRUE(alice.GetBookSet()->GetBook(1, book));
  EXPECT_EQ(book.kind, kBookOwnLevel);
  EXPECT_EQ(std::string(book.rightsText), "Read");
}

// Texts from settings and books are substituted as plain text, so %s, %n and %% pass through
// literally.
TEST_F(AddressResolverTest, SettingsShapeTheExpansionAndAreNeverFormats) {
  // The display style fills only its first two %s, with the title and the book name, so book X
  // shows as kShared + "/X %s%n%%". The token below uses exactly that name.
  Write("qnshare.ini",
        "[Settings]\r\nMailToForm=%mailaddress% (%fullname%) %s%n\r\n"
        "AddrBookDispStyle=%s/%s %s%n%%\r\n");
  // Version 201, unscrambled, no password, no display name, '1' for a set flag and shared values.
  // Its one entry is named like a placeholder.
  Write("users/_common/addrbook/X.adb",
        booktest::WriteBook({201,
                             false,
                             "",
                             "",
                             '1',
                             true,
                             {{"%mailaddress%", {{kFieldPersonalMailAddress, "p@x.example"}}}}}));
  CAddressResolver resolver = Resolver("alice");
  CString out;
  ASSERT_TRUE(
      resolver.ExpandRecipient(("\"" + kShared + "/X %s%n%%:%mailaddress%\"").c_str(), out));
  // The entry name %mailaddress% replaces %fullname% without being expanded again.
  EXPECT_EQ(std::string(out), "p@x.example (%mailaddress%) %s%n");
}

TEST_F(AddressResolverTest, ABookOpensOnceAndADamagedOneIsPassedOver) {
  CAddressResolver resolver = Resolver("alice");
  CString out;
  EXPECT_TRUE(resolver.ExpandRecipient("\"Team:Taro\"", out));
  EXPECT_TRUE(resolver.ExpandRecipient("\"Team:Yamada, Hanako\"", out));
  // Two lookups in Team cost a single load.
  EXPECT_EQ(resolver.GetLoadCount(), 1);

  // The shared Team is cut short; alice's own Team still answers.
  const std::string team = booktest::WriteBook(
      {201, false, "", "", '1', true, {{"Taro", {{0x400, "taro@own.example"}}}}});
  // alice now has her own book named Team, while the shared Team and a shared Broken are cut to
  // their first 30 bytes.
  Write("users/alice/addrbook/Team.adb", team);
  Write("users/_common/addrbook/Team.adb", team.substr(0, 30));
  Write("users/_common/addrbook/Broken.adb", team.substr(0, 30));
  CAddressResolver second = Resolver("alice");
  // The cut shared Team is skipped with a report, so the search goes on to alice's own Team.
  EXPECT_TRUE(second.ExpandRecipient("\"Team:Taro\"", out));
  EXPECT_EQ(std::string(out), "Taro <taro@own.example>");
  EXPECT_FALSE(second.ExpandRecipient("\"Broken:Taro\"", out));
  // A damaged book does not stop the others from answering.
  EXPECT_TRUE(second.ExpandRecipient("\"Staff:Jiro\"", out));
  // Exactly two reports, and the first is about the cut shared Team.adb.
  ASSERT_EQ(m_reports.size(), 2u);
  EXPECT_NE(m_reports[0].find("Team.adb is truncated; skipped"), std::string::npos) << m_reports[0];
}

}  // namespace
