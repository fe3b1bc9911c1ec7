/*
 * Tests of the fsys file layer. It takes CP932 paths written with '\' or '/' separators, resolves
 * each existing component by a case-insensitive match, and maps the result to UTF-8 disk paths. P
 * builds the CP932 form a caller passes in and D builds the disk form it should reach, so most
 * cases compare a call on P against lstat or file bytes at D. The classes built on that mapping
 * are checked the same way: CFile and CStdioFile, CReplacementFile, CFolderNames, profile reads,
 * confined resolution, listing, patterns, copies and permission modes.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/confined_path.h"
#include "platform/cp932.h"
#include "platform/cp932.h"
#include "platform/file.h"
#include "platform/folder_names.h"
#include "platform/profile.h"
#include "platform/replacement_file.h"
#include "platform/stdio_file.h"
#include "tests/support/temp_folder.h"

namespace {

// "表" is 0x95 0x5C in CP932: its trail byte is a backslash. On disk the
// name is UTF-8.
const char kHyo[] = "\x95\x5c";
const char kHyoUtf8[] = "\xe8\xa1\xa8";

// lstat does not follow a final link, so a dangling link counts as present here even though
// fsys::Exists reports it missing.
bool DiskExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Only the permission bits are returned, and 0 when the entry cannot be stat'ed, which no checked
// mode equals.
unsigned DiskMode(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

std::vector<std::string> Names(const std::vector<fsys::DirEntry>& entries) {
  std::vector<std::string> names;
  for (const fsys::DirEntry& e : entries) names.push_back(e.name.str());
  return names;
}

class FileSystemTest : public ::testing::Test {
 protected:
  // A CP932 path inside the temporary folder, written with '\' separators.
  std::string P(const std::string& rest) const { return m_tmp.path() + "\\" + rest; }
  std::string D(const std::string& rest) const { return m_tmp.Join(rest); }
  void MakeFile(const std::string& diskPath, const std::string& bytes = "x") {
    WriteFileBytes(diskPath, bytes);
  }

  TempFolder m_tmp;
};

TEST_F(FileSystemTest, SplitsOnlyAtSeparatorsOutsideDoubleByteCharacters) {
  // The backslash trail byte of kHyo is not a separator. Both '/' and '\' split, doubled or
  // trailing separators add no empty part, and a leading separator only sets absolute.
  bool absolute = false;
  std::string path = std::string("\\a\\") + kHyo + "x/b\\\\c\\";
  std::vector<std::string> parts = fsys::SplitPath(path.c_str(), &absolute);
  EXPECT_TRUE(absolute);
  EXPECT_EQ(parts, (std::vector<std::string>{"a", std::string(kHyo) + "x", "b", "c"}));
  EXPECT_EQ(fsys::ToDiskPath((std::string("a\\") + kHyo).c_str()), std::string("a/") + kHyoUtf8);
  EXPECT_EQ(fsys::ToDiskPath(""), "");
}

TEST_F(FileSystemTest, LiteralDiskFormJoinsNamesByOneSlash) {
  const struct {
    std::string path;
    std::string disk;
  } cases[] = {
      {"\\a\\b", "/a/b"},
      {"a/b/", "a/b"},
      {"/a//b\\\\c", "/a/b/c"},
      {"//", "/"},
      {"\\", "/"},
      {"name", "name"},
      {"~x/.y/..", "~x/.y/.."},  // names are kept as written
      {std::string("/a/") + kHyo + "\\b", std::string("/a/") + kHyoUtf8 + "/b"},
      {std::string(kHyo) + "/", kHyoUtf8},
      {"", ""},
  };
  // Separators collapse to one slash, and a trailing one is dropped unless the whole path is
  // separators, which gives "/". Names themselves are only recoded.
  for (const auto& c : cases) EXPECT_EQ(fsys::LiteralDiskPath(c.path.c_str()), c.disk) << c.path;
  // ASCII is the same text in both codes, the separator and the tilde too.
  for (int c = 1; c < 0x80; ++c)
    EXPECT_EQ(cp932::ToUtf8(std::string(1, char(c))), std::string(1, char(c)));
}

TEST_F(FileSystemTest, ResolvesMissingComponentsIgnoringCase) {
  ASSERT_EQ(0, mkdir(D("Users").c_str(), 0700));
  ASSERT_EQ(0, mkdir(D("Users/Taro").c_str(), 0700));
  MakeFile(D("Users/Taro/Access.INI"));
  struct Case {
    std::string path, disk;
  } cases[] = {
      {P("users\\TARO\\access.ini"), D("Users/Taro/Access.INI")},
      {P("Users\\Taro\\Access.INI"), D("Users/Taro/Access.INI")},
      // New names keep the case they are given, below resolved folders.
      {P("USERS\\taro\\Cache\\New.Mbc"), D("Users/Taro/Cache/New.Mbc")},
      {P("nobody\\Taro"), D("nobody/Taro")},
  };
  // Existing components take their on-disk case. From the first missing component on, names keep
  // the case written, as Cache and nobody show.
  for (const Case& c : cases) EXPECT_EQ(fsys::ToDiskPath(c.path.c_str()), c.disk) << c.path;

  CFile file;
  // Opening for write goes through the same resolution, so the file lands in the existing Taro
  // folder rather than a new lower-case one.
  ASSERT_TRUE(file.Open(P("users\\taro\\NEW.txt").c_str(), CFile::kWrite));
  EXPECT_TRUE(DiskExists(D("Users/Taro/NEW.txt")));
}

// What a status call answers is the entry's, whichever case the path is
// written in; a link that leads nowhere is no file.
TEST_F(FileSystemTest, StatusOfAnEntryWhateverItsCase) {
  ASSERT_EQ(0, mkdir(D("Users").c_str(), 0700));
  MakeFile(D("Users/Access.INI"), "12345");
  // The link's target does not exist, so status calls on it find nothing.
  ASSERT_EQ(0, symlink(D("Users/gone").c_str(), D("Users/Dangling").c_str()));
  struct Case {
    std::string path;
    bool exists, file, folder;
  } cases[] = {
      {"Users\\Access.INI", true, true, false},
      {"users\\ACCESS.ini", true, true, false},
      {"USERS", true, false, true},
      {"users\\missing.ini", false, false, false},
      {"Users\\Dangling", false, false, false},
      {"users\\dangling", false, false, false},
  };
  for (const Case& c : cases) {
    const std::string path = P(c.path);
    EXPECT_EQ(fsys::Exists(path.c_str()), c.exists) << c.path;
    EXPECT_EQ(fsys::IsFile(path.c_str()), c.file) << c.path;
    EXPECT_EQ(fsys::IsDirectory(path.c_str()), c.folder) << c.path;
  }
  int64_t size = 0;
  // Either output of GetFileStatus may be null; only the size is asked for here, and a name in
  // another case still reaches the five-byte file.
  ASSERT_TRUE(fsys::GetFileStatus(P("users\\access.ini").c_str(), &size, nullptr));
  EXPECT_EQ(size, 5);
}

TEST_F(FileSystemTest, ExactNameWinsThenFirstInNameOrder) {
  // The three files differ only in case. Of them, A.TXT comes first by byte value, since 'A' sorts
  // below 'a' and 'T' below 't', and it is the one the no-exact-match lookup below picks.
  MakeFile(D("a.txt"), "lower");
  MakeFile(D("A.TXT"), "upper");
  MakeFile(D("A.txt"), "mixed");
  EXPECT_EQ(fsys::ToDiskPath(P("a.txt").c_str()), D("a.txt"));
  EXPECT_EQ(fsys::ToDiskPath(P("A.txt").c_str()), D("A.txt"));
  // No exact match: the first of the equal names in name order.
  EXPECT_EQ(fsys::ToDiskPath(P("a.TXT").c_str()), D("A.TXT"));
}

// A new file whose caller knows no other-case twin is there takes its name
// as given; the folders above it still resolve ignoring case.
TEST_F(FileSystemTest, NewNamesAsGivenLeaveOtherCaseTwinsAlone) {
  ASSERT_EQ(0, mkdir(D("Inbox").c_str(), 0700));
  MakeFile(D("Inbox/ABC.mbc"), "upper");
  const fsys::LastName given = fsys::LastName::kAsGiven;
  EXPECT_EQ(fsys::ToDiskPath(P("inbox\\abc.mbc").c_str()), D("Inbox/ABC.mbc"));
  // kAsGiven skips the case search for the last component only, so ABC.mbc is not taken and the
  // lower-case name is new. Folders above it, and new folders such as New, resolve as before.
  EXPECT_EQ(fsys::ToDiskPath(P("inbox\\abc.mbc").c_str(), given), D("Inbox/abc.mbc"));
  EXPECT_EQ(fsys::ToDiskPath(P("Inbox\\ABC.mbc").c_str(), given), D("Inbox/ABC.mbc"));
  EXPECT_EQ(fsys::ToDiskPath(P("INBOX\\New\\x.mbc").c_str(), given), D("Inbox/New/x.mbc"));

  CReplacementFile file;
  // The replacement file resolves its target by the same rule, so Commit writes a second file
  // beside ABC.mbc instead of overwriting it.
  ASSERT_TRUE(file.Open(P("INBOX\\abc.mbc").c_str(), fsys::Visibility::kPrivate, given));
  file.GetStream() << "lower";
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(ReadFileBytes(D("Inbox/abc.mbc")), "lower");
  EXPECT_EQ(ReadFileBytes(D("Inbox/ABC.mbc")), "upper");
}

TEST_F(FileSystemTest, FolderNamesMatchIgnoringCaseAsTheFileLayerDoes) {
  MakeFile(D("Abc.mbc"));
  MakeFile(D(std::string(kHyoUtf8) + "X.mbc"));
  CFolderNames names;
  // Read fails on a missing folder. After a successful read, Contains matches whole names ignoring
  // case, including the CP932 form of a UTF-8 disk name, and Add makes a new name findable the
  // same way.
  EXPECT_FALSE(names.Read(P("missing").c_str()));
  ASSERT_TRUE(names.Read(m_tmp.path().c_str()));
  EXPECT_TRUE(names.Contains("aBC.MBC"));
  EXPECT_TRUE(names.Contains((std::string(kHyo) + "x.mbc").c_str()));
  EXPECT_FALSE(names.Contains("abc"));
  EXPECT_FALSE(names.Contains("new.mbc"));
  names.Add("New.mbc");
  EXPECT_TRUE(names.Contains("NEW.mbc"));
}

TEST_F(FileSystemTest, Cp932NamesAreUtf8OnDiskAndCp932InListings) {
  std::string folder = P(std::string(kHyo) + "\\sub");
  // The parent is made before the sub folder, and both names reach disk as UTF-8.
  ASSERT_TRUE(fsys::MakeDirectory(P(kHyo).c_str()));
  ASSERT_TRUE(fsys::MakeDirectory(folder.c_str()));
  EXPECT_TRUE(DiskExists(D(std::string(kHyoUtf8) + "/sub")));
  {
    CFile file;
    ASSERT_TRUE(file.Open((folder + "\\" + kHyo + ".txt").c_str(), CFile::kWrite));
  }
  EXPECT_TRUE(DiskExists(D(std::string(kHyoUtf8) + "/sub/" + kHyoUtf8 + ".txt")));

  std::vector<fsys::DirEntry> entries;
  // Listing converts names back, so the entry reads as the CP932 name it was created with.
  ASSERT_TRUE(fsys::ListDirectory(folder.c_str(), entries));
  EXPECT_EQ(Names(entries), std::vector<std::string>{std::string(kHyo) + ".txt"});
}

TEST_F(FileSystemTest, ListsInNameOrderWithTypesAndLeavesOutUnnamableNames) {
  for (const char* name : {"b", "a", "C", "A"}) MakeFile(D(name));
  ASSERT_EQ(0, mkdir(D("dir").c_str(), 0700));
  ASSERT_EQ(0, symlink("dir", D("link").c_str()));
  MakeFile(D("\xf0\x9f\x98\x80"));  // a character code page 932 has not

  std::vector<fsys::DirEntry> entries;
  ASSERT_TRUE(fsys::ListDirectory(m_tmp.path().c_str(), entries));
  // The name with no CP932 form is left out rather than failing the listing. The order ignores
  // case, so A and a come before b and C.
  EXPECT_EQ(Names(entries), (std::vector<std::string>{"A", "a", "b", "C", "dir", "link"}));
  EXPECT_TRUE(entries[0].IsFile());
  EXPECT_EQ(entries[0].size, 1);
  EXPECT_TRUE(entries[4].IsDirectory());
  // The link to dir is reported as a link, not as the folder it leads to.
  EXPECT_EQ(entries[5].type, fsys::EntryType::kSymlink);
  EXPECT_FALSE(fsys::ListDirectory(P("missing").c_str(), entries));
}

TEST_F(FileSystemTest, FindsFilesByPattern) {
  for (const char* name : {"b.MBC", "a.mbc", "a.mbcx", "mbc", "$_list_$.dat"}) MakeFile(D(name));
  std::vector<fsys::DirEntry> found;
  // Matching ignores case, so b.MBC is found. a.mbcx does not match *.mbc, the bare "mbc" has no
  // dot, and results come in name order.
  ASSERT_TRUE(fsys::FindFiles(P("*.mbc").c_str(), found));
  EXPECT_EQ(Names(found), (std::vector<std::string>{"a.mbc", "b.MBC"}));
  ASSERT_TRUE(fsys::FindFiles(P("$_*$.dat").c_str(), found));
  EXPECT_EQ(Names(found), std::vector<std::string>{"$_list_$.dat"});
  EXPECT_FALSE(fsys::FindFiles(P("nofolder\\*.*").c_str(), found));
}

TEST(MatchPatternTest, Wildcards) {
  struct Case {
    std::string name, pattern;
    bool match;
  } cases[] = {
      {"abc.txt", "*.*", true},
      {"abc", "*.*", true},
      {"abc", "abc.*", true},
      {"ABC.KPX", "*.kpx", true},
      {"abc.kpx.bak", "*.kpx", false},
      {"abc", "a?", false},
      {"abc", "a?c", true},
      {"a" + std::string(kHyo) + ".txt", "a?.txt", true},  // one character, two bytes
      {"a" + std::string(kHyo) + ".txt", "a??.txt", false},
      {"\x82\x61", "\x82\x41", false},  // trail bytes are not letters
      {"x", "", false},
  };
  // '?' takes one whole character, so the two-byte kHyo counts once. Case is folded for
  // single-byte letters only, never for trail bytes. "*.*" also matches a name with no dot, and
  // "*.kpx" must reach the end of the name.
  for (const Case& c : cases) {
    EXPECT_EQ(fsys::MatchPattern(c.name.c_str(), c.pattern.c_str()), c.match)
        << c.name << " ~ " << c.pattern;
  }
}

TEST_F(FileSystemTest, FileModesPrivateUnlessServed) {
  // A known umask of 022 makes the checked modes depend only on what the layer asks for: private
  // entries get 0600 and 0700, served ones 0644 and 0755.
  mode_t old = umask(022);
  CFile file;
  ASSERT_TRUE(file.Open(P("private.dat").c_str(), CFile::kWrite));
  ASSERT_TRUE(file.Open(P("served.gif").c_str(), CFile::kWrite, fsys::Visibility::kServed));
  file.Close();
  ASSERT_TRUE(fsys::MakeDirectory(P("work").c_str()));
  ASSERT_TRUE(fsys::MakeDirectory(P("cache").c_str(), fsys::Visibility::kServed));
  umask(old);
  EXPECT_EQ(DiskMode(D("private.dat")), 0600u);
  EXPECT_EQ(DiskMode(D("served.gif")), 0644u);
  EXPECT_EQ(DiskMode(D("work")), 0700u);
  EXPECT_EQ(DiskMode(D("cache")), 0755u);
  EXPECT_FALSE(fsys::MakeDirectory(P("WORK").c_str()));  // exists under another case
}

TEST_F(FileSystemTest, OpenModes) {
  std::string path = P("f.txt");
  CFile file;
  // kRead and kReadWrite need the file to exist. kWrite creates it, kAppend writes at the end, and
  // kCreateNew fails on an existing file and leaves the CFile closed.
  EXPECT_FALSE(file.Open(path.c_str(), CFile::kRead));
  EXPECT_FALSE(file.Open(path.c_str(), CFile::kReadWrite));
  ASSERT_TRUE(file.Open(path.c_str(), CFile::kWrite));
  ASSERT_TRUE(file.Write("hello", 5));
  ASSERT_TRUE(file.Open(path.c_str(), CFile::kAppend));
  ASSERT_TRUE(file.Write(" world", 6));
  EXPECT_FALSE(file.Open(path.c_str(), CFile::kCreateNew));
  EXPECT_FALSE(file.IsOpen());

  ASSERT_TRUE(file.Open(path.c_str(), CFile::kRead));
  EXPECT_EQ(file.GetLength(), 11);
  char buf[16] = {};
  // Seek returns the new offset. A read past the end returns 0, and a file opened for reading
  // refuses writes.
  EXPECT_EQ(file.Seek(6, CFile::kBegin), 6);
  EXPECT_EQ(file.Read(buf, sizeof buf), 5);
  EXPECT_EQ(std::string(buf, 5), "world");
  EXPECT_EQ(file.Read(buf, sizeof buf), 0);
  EXPECT_FALSE(file.Write("x", 1));

  // kOpenOrCreate keeps existing content, while kWrite truncates it to zero length.
  ASSERT_TRUE(file.Open(path.c_str(), CFile::kOpenOrCreate));
  EXPECT_EQ(file.GetLength(), 11);
  ASSERT_TRUE(file.Open(path.c_str(), CFile::kWrite));
  EXPECT_EQ(file.GetLength(), 0);
  EXPECT_FALSE(file.Open(m_tmp.path().c_str(), CFile::kRead));  // a folder
}

// Readers that try a name as written before searching for its letter case
// must reach the very file the file layer names, twins and links included.
TEST_F(FileSystemTest, ReadersReachTheFileTheFileLayerNames) {
  MakeFile(D("a.ini"), "[S]\r\nK=lower\r\n");
  MakeFile(D("A.INI"), "[S]\r\nK=upper\r\n");
  ASSERT_EQ(0, mkdir(D("Box").c_str(), 0700));
  MakeFile(D("Box/In.ini"), "[S]\r\nK=box\r\n");
  ASSERT_EQ(0, symlink(D("gone.ini").c_str(), D("dangling.ini").c_str()));
  ASSERT_EQ(0, symlink(D("Box/In.ini").c_str(), D("linked.ini").c_str()));
  struct Case {
    const char* path;
    const char* value;  // nullptr: nothing to read
  } cases[] = {
      {"a.ini", "lower"},        {"A.INI", "upper"},       {"A.ini", "upper"},
      {"box\\in.INI", "box"},    {"BOX\\In.ini", "box"},   {"linked.ini", "box"},
      {"dangling.ini", nullptr}, {"missing.ini", nullptr},
  };
  for (const Case& c : cases) {
    const std::string path = P(c.path);
    // disk is the file layer's answer, and every reader below is checked against it, both for the
    // bytes read and for where it resolves.
    const std::string disk = fsys::ToDiskPath(path.c_str());
    for (CFile::OpenMode mode : {CFile::kRead, CFile::kReadWrite}) {
      CFile file;
      ASSERT_EQ(file.Open(path.c_str(), mode), c.value != nullptr) << c.path;
      if (!c.value) continue;
      std::string bytes(64, '\0');
      bytes.resize(size_t(file.Read(&bytes[0], int(bytes.size()))));
      EXPECT_EQ(bytes, ReadFileBytes(disk)) << c.path;
    }
    // The profile reader must find the same section and key, or fall back to the default when
    // there is no file to read.
    EXPECT_EQ(GetProfileString(path.c_str(), "S", "K", "none"), c.value ? c.value : "none")
        << c.path;
    // realpath gives the fully resolved target, or null for a missing name or a broken link; the
    // expected ResolveOnDisk answer is built from it.
    char* real = realpath(disk.c_str(), nullptr);
    // A missing name is resolved as far as the folders go; a broken link not at all.
    const std::string resolved = real ? std::string(real) : DiskExists(disk) ? "" : disk;
    EXPECT_EQ(confined::ResolveOnDisk(path.c_str()), resolved) << c.path;
    EXPECT_EQ(confined::RealPathOf(path.c_str()), real ? std::string(real) : std::string())
        << c.path;
    std::free(real);
  }
  EXPECT_FALSE(DiskExists(D("missing.ini")));  // reading made nothing
  EXPECT_FALSE(DiskExists(D("gone.ini")));
}

TEST_F(FileSystemTest, TextModeWritesCrLfAndDropsCrBeforeLf) {
  CStdioFile out;
  ASSERT_TRUE(out.Open(P("t.txt").c_str(), CFile::kWrite));
  // Each bare LF becomes CR LF, and a CR already before an LF is not doubled.
  ASSERT_TRUE(out.WriteString("a\nb\r\n"));
  ASSERT_TRUE(out.WriteString("c"));
  out.Close();
  EXPECT_EQ(ReadFileBytes(D("t.txt")), "a\r\nb\r\nc");

  // A lone CR inside a line is kept as text: only LF ends a line, and a CR right before it is
  // dropped. The last line needs no terminator.
  WriteFileBytes(D("r.txt"), "x\r\ny\rz\n\nlast");
  CStdioFile in;
  ASSERT_TRUE(in.Open(P("r.txt").c_str(), CFile::kRead));
  std::vector<std::string> lines;
  CString line;
  while (in.ReadString(line)) lines.push_back(line.str());
  EXPECT_EQ(lines, (std::vector<std::string>{"x", "y\rz", "", "last"}));
  // Reading on after a seek starts at the new position, not the read-ahead.
  ASSERT_TRUE(in.SeekToBegin());
  ASSERT_TRUE(in.ReadString(line));
  // After SeekToBegin, the first line and its CR LF are consumed, so the position is 3, not
  // wherever the buffered read-ahead had reached.
  EXPECT_EQ(in.GetPosition(), 3);
}

TEST_F(FileSystemTest, RenameRemoveAndFolders) {
  MakeFile(D("a"), "A");
  MakeFile(D("b"), "B");
  // Rename refuses to overwrite and counts a target that differs only in case as taken.
  // RenameReplacing does overwrite.
  EXPECT_FALSE(fsys::Rename(P("a").c_str(), P("b").c_str()));  // target exists
  EXPECT_FALSE(fsys::Rename(P("a").c_str(), P("B").c_str()));  // under another case too
  EXPECT_EQ(ReadFileBytes(D("b")), "B");
  ASSERT_TRUE(fsys::RenameReplacing(P("a").c_str(), P("b").c_str()));
  EXPECT_EQ(ReadFileBytes(D("b")), "A");
  EXPECT_FALSE(fsys::Exists(P("a").c_str()));
  ASSERT_TRUE(fsys::Rename(P("b").c_str(), P("B").c_str()));  // a change of case only
  EXPECT_TRUE(DiskExists(D("B")));
  EXPECT_FALSE(DiskExists(D("b")));

  ASSERT_TRUE(fsys::MakeDirectory(P("Box").c_str()));
  EXPECT_TRUE(fsys::IsDirectory(P("box").c_str()));
  EXPECT_FALSE(fsys::IsFile(P("box").c_str()));
  EXPECT_FALSE(fsys::RemoveFile(P("box").c_str()));  // not for folders
  // Rename and RemoveDirectory resolve case like the other calls, so box and other reach Box and
  // Other.
  EXPECT_TRUE(fsys::Rename(P("box").c_str(), P("Other").c_str()));
  EXPECT_TRUE(fsys::RemoveDirectory(P("other").c_str()));
  EXPECT_TRUE(fsys::RemoveFile(P("b").c_str()));
  EXPECT_FALSE(fsys::Exists(P("B").c_str()));
}

TEST_F(FileSystemTest, CopyKeepsTheTimeAndReplacesOnlyWhenAsked) {
  MakeFile(D("from"), std::string(100000, 'f'));
  // Access and modification times are set to a fixed second so the copy's kept time can be
  // compared exactly.
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(0, utimensat(AT_FDCWD, D("from").c_str(), old, 0));
  ASSERT_TRUE(fsys::CopyFile(P("from").c_str(), P("To").c_str(), true, fsys::Visibility::kServed));
  EXPECT_EQ(ReadFileBytes(D("To")), std::string(100000, 'f'));
  EXPECT_EQ(DiskMode(D("To")), 0644u);
  time_t modified = 0;
  ASSERT_TRUE(fsys::GetFileStatus(P("to").c_str(), nullptr, &modified));
  EXPECT_EQ(modified, 1000000000);

  MakeFile(D("To"), "kept");
  // With the third argument true, CopyFile refuses an existing target, found ignoring case, and a
  // link even when it leads nowhere. With false it overwrites, and the mode follows the visibility
  // given, private by default.
  EXPECT_FALSE(fsys::CopyFile(P("from").c_str(), P("to").c_str(), true));
  EXPECT_EQ(ReadFileBytes(D("To")), "kept");
  ASSERT_EQ(0, symlink(D("elsewhere").c_str(), D("link").c_str()));
  EXPECT_FALSE(fsys::CopyFile(P("from").c_str(), P("link").c_str(), true));
  EXPECT_FALSE(DiskExists(D("elsewhere")));
  ASSERT_TRUE(fsys::CopyFile(P("from").c_str(), P("to").c_str(), false));
  EXPECT_EQ(ReadFileBytes(D("To")), std::string(100000, 'f'));
  EXPECT_EQ(DiskMode(D("To")), 0600u);

  EXPECT_FALSE(fsys::CopyFile(P("missing").c_str(), P("x").c_str(), false));
  ASSERT_EQ(0, mkdir(D("dir").c_str(), 0700));
  // A missing source or a folder as the source fails and leaves no target behind.
  EXPECT_FALSE(fsys::CopyFile(P("dir").c_str(), P("x").c_str(), false));
  EXPECT_FALSE(DiskExists(D("x")));
  // Nothing but the files themselves is left behind.
  std::vector<fsys::DirEntry> entries;
  ASSERT_TRUE(fsys::ListDirectory(m_tmp.path().c_str(), entries));
  EXPECT_EQ(Names(entries), (std::vector<std::string>{"dir", "from", "link", "To"}));
}

TEST_F(FileSystemTest, RemoveTreeRefusesALinkAsTheFolder) {
  ASSERT_EQ(0, mkdir(D("real").c_str(), 0700));
  MakeFile(D("real/keep"));
  ASSERT_EQ(0, symlink(D("real").c_str(), D("link").c_str()));
  // RemoveTree checks the path itself: a link to a folder is refused, and the folder it leads to
  // keeps its contents.
  EXPECT_FALSE(fsys::RemoveTree(P("link").c_str()));
  EXPECT_TRUE(DiskExists(D("real/keep")));
}

}  // namespace
