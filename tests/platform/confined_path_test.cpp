#include "platform/confined_path.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/temp_folder.h"

namespace {

using confined::Components;

TEST(ConfinedPathTest, NormaliseResolvesDotsAndRefusesClimbingOut) {
  const struct {
    const char* path;
    bool ok;
    const char* joined;
  } cases[] = {
      {"/a/./b\\..\\c//d/", true, "/a/c/d"},
      {"/a/..", true, "/"},
      {"/a/../..", false, ""},
      {"\\x\\y", true, "/x/y"},
  };
  for (const auto& c : cases) {
    Components parts;
    EXPECT_EQ(confined::Normalise(c.path, parts), c.ok) << c.path;
    if (c.ok) {
      EXPECT_EQ(std::string(confined::JoinAbsolute(parts)), c.joined) << c.path;
    }
  }
  Components relative;
  EXPECT_TRUE(confined::AppendNormalised({"a", "..", "b", "."}, relative));
  EXPECT_EQ(relative, Components({"b"}));
  EXPECT_FALSE(confined::AppendNormalised({".."}, relative = Components()));
}

TEST(ConfinedPathTest, BelowMeansStrictlyInsideByWholeComponents) {
  const struct {
    const char* path;
    const char* folder;
    bool below;
  } cases[] = {
      {"/a/b", "/a", true}, {"/a/b/c", "/a", true}, {"/ab", "/a", false},
      {"/a", "/a", false},  {"/a/", "/a", false},   {"/x", "/", true},
      {"/", "/", false},    {"/a/b", "", false},    {"/A/b", "/a", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(confined::IsBelow(std::string(c.path), std::string(c.folder)), c.below)
        << c.path << " in " << c.folder;
  }
  EXPECT_TRUE(confined::IsBelow(Components{"a", "b"}, Components{"a"}));
  EXPECT_FALSE(confined::IsBelow(Components{"a"}, Components{"a"}));
  EXPECT_FALSE(confined::IsBelow(Components{"ab", "c"}, Components{"a"}));
}

TEST(ConfinedPathTest, DotComponentsAreFoundAtCharacterBoundaries) {
  EXPECT_TRUE(confined::HasNoDotComponent("id\\1\\2"));
  EXPECT_TRUE(confined::HasNoDotComponent("a..b\\.x"));
  EXPECT_FALSE(confined::HasNoDotComponent("id\\..\\x"));
  EXPECT_FALSE(confined::HasNoDotComponent("./x"));
  // 0x5C is the trail byte of this character, not a separator before "..".
  EXPECT_TRUE(confined::HasNoDotComponent("\x95\x5C.."));
}

class ConfinedDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir(m_dir.Join("root").c_str(), 0700);
    mkdir(m_dir.Join("root/Sub").c_str(), 0700);
    WriteFileBytes(m_dir.Join("root/Sub/file.txt"), "12345");
    WriteFileBytes(m_dir.Join("secret.txt"), "secret");
    ASSERT_EQ(symlink(m_dir.Join("secret.txt").c_str(), m_dir.Join("root/out").c_str()), 0);
    ASSERT_EQ(symlink("Sub", m_dir.Join("root/in").c_str()), 0);
    m_root = confined::RealPath(m_dir.Join("root"));
  }
  TempFolder m_dir;
  std::string m_root;
};

TEST_F(ConfinedDiskTest, LinksAndDotsAreResolvedBeforeTheCheck) {
  const struct {
    const char* name;
    bool inside;
  } cases[] = {
      {"/Sub/file.txt", true},
      {"/sub/FILE.TXT", true},
      {"/in/file.txt", true},
      {"/Sub/new/name", true},
      {"/out", false},
      {"/Sub/../../secret.txt", false},
      {"", false},
      {"/Sub/../in/../out", false},
      {"/self", false},  // a link back to the folder itself
      {"/self/Sub/file.txt", true},
      {"/", false},  // the folder itself
      {"/Sub/./file.txt", true},
      {"/Sub/file.txt/x", true},  // below a file: only names remain
  };
  ASSERT_EQ(symlink(".", (m_root + "/self").c_str()), 0);
  // The folder also as reached through a link to it.
  const std::string viaFolderLink = m_dir.Join("root-link");
  ASSERT_EQ(symlink(m_root.c_str(), viaFolderLink.c_str()), 0);
  for (const std::string& folder : {m_root, viaFolderLink}) {
    for (const auto& c : cases) {
      std::string path = folder + c.name;
      EXPECT_EQ(bool(IsPathInside(path.c_str(), folder.c_str())), c.inside) << folder << c.name;
      EXPECT_EQ(bool(IsPathInside(path.c_str(), m_root.c_str())), c.inside) << folder << c.name;
    }
  }
  EXPECT_FALSE(
      IsPathInside((m_root + "/Sub/file.txt").c_str(), (m_root + "/Sub/file.txt").c_str()));
  EXPECT_FALSE(IsPathInside((m_root + "/Sub").c_str(), (m_root + "/Sub/file.txt").c_str()));
  std::string viaLink = m_root + "/in";
  std::string real = m_root + "/Sub";
  EXPECT_TRUE(IsSamePath(viaLink.c_str(), real.c_str()));
  EXPECT_FALSE(IsSamePath("", ""));
}

TEST_F(ConfinedDiskTest, WalkFindsNamesIgnoringCaseAndReportsLinks) {
  bool link = false;
  EXPECT_EQ(confined::WalkNames(m_root, {"SUB", "File.Txt"}, &link), m_root + "/Sub/file.txt");
  EXPECT_FALSE(link);
  EXPECT_EQ(confined::WalkNames(m_root, {"in", "file.txt"}, &link), m_root + "/in/file.txt");
  EXPECT_TRUE(link);
  EXPECT_EQ(confined::WalkNames(m_root, {"Sub", "none"}, &link), "");
}

TEST_F(ConfinedDiskTest, OpenTakesOnlyRegularFilesNotThroughALink) {
  FileDescriptor fd;
  uint64_t size = 0;
  ASSERT_TRUE(confined::OpenRegularFile(m_root + "/Sub/file.txt", &fd, &size));
  EXPECT_GE(fd.Get(), 0);
  EXPECT_EQ(size, 5u);
  EXPECT_FALSE(confined::OpenRegularFile(m_root + "/out", &fd, &size));
  EXPECT_FALSE(confined::OpenRegularFile(m_root + "/Sub", &fd, &size));
  EXPECT_FALSE(confined::OpenRegularFile(m_root + "/missing", &fd, &size));
}

// The one-step open takes only what a walk would find exactly as spelled and
// without a link; everything else is left to the walk.
TEST_F(ConfinedDiskTest, OneStepOpenTakesOnlyPlainExactNamesBelowTheFolder) {
  FileDescriptor root(open(m_root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  ASSERT_GE(root.Get(), 0);
  const struct {
    Components names;
    bool opens;
  } cases[] = {
      {{"Sub", "file.txt"}, true},
      {{"sub", "file.txt"}, false},  // another case: the walk decides
      {{"in", "file.txt"}, false},   // a link on the way
      {{"out"}, false},              // a link as the file
      {{"Sub"}, false},              // a folder
      {{"Sub", "..", "..", "secret.txt"}, false},
      {{"Sub/file.txt"}, false},
      {{"Sub", ""}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    FileDescriptor fd;
    uint64_t size = 0;
    EXPECT_EQ(confined::OpenPlainBelow(root.Get(), c.names, &fd, &size), c.opens) << c.names.size();
    EXPECT_EQ(fd.Get() >= 0, c.opens);
    if (c.opens) EXPECT_EQ(size, 5u);
  }
  FileDescriptor fd;
  EXPECT_FALSE(confined::OpenPlainBelow(-1, {"Sub", "file.txt"}, &fd, nullptr));
}

// By path: one name below the folder is looked up in one call, more names
// below the open folder; both take the same files, and the folder may be
// reached through a link.
TEST_F(ConfinedDiskTest, PlainlyInsideOpensWhatTheOneStepOpenTakes) {
  WriteFileBytes(m_root + "/top.txt", "123");
  const std::string viaFolderLink = m_dir.Join("root-link");
  ASSERT_EQ(symlink(m_root.c_str(), viaFolderLink.c_str()), 0);
  const struct {
    const char* name;
    int64_t size;  // -1: not opened
  } cases[] = {
      {"/top.txt", 3}, {"/Sub/file.txt", 5}, {"/TOP.TXT", -1}, {"/out", -1},
      {"/Sub", -1},    {"/in/file.txt", -1}, {"/missing", -1}, {"/Sub/../top.txt", -1},
      {"/in", -1},  // a link to a folder inside: still a link
  };
  for (const std::string& folder : {m_root, viaFolderLink}) {
    for (const auto& c : cases) {
      FileDescriptor fd;
      FileVersion version;
      const std::string path = folder + c.name;
      EXPECT_EQ(confined::OpenPlainlyInside(path.c_str(), folder.c_str(), &fd, &version),
                c.size >= 0)
          << path;
      EXPECT_EQ(fd.Get() >= 0, c.size >= 0) << path;
      if (c.size >= 0) {
        EXPECT_EQ(version.size, c.size) << path;
      }
    }
  }
}

// A folder inside: a plain one below is seen at once, one reached through a
// link only where the link stays inside; files and missing names are none.
TEST_F(ConfinedDiskTest, FolderInsideIsAFolderThatStaysInside) {
  mkdir(m_dir.Join("elsewhere").c_str(), 0700);
  ASSERT_EQ(symlink(m_dir.Join("elsewhere").c_str(), (m_root + "/away").c_str()), 0);
  ASSERT_EQ(symlink(".", (m_root + "/self").c_str()), 0);
  const struct {
    const char* name;
    bool inside;
  } cases[] = {
      {"/Sub", true},   {"/in", true},       {"/Sub/../Sub", true},
      {"/away", false}, {"/self", false},    {"/Sub/file.txt", false},
      {"/out", false},  {"/missing", false}, {"", false},
  };
  for (const auto& c : cases) {
    const std::string path = m_root + c.name;
    EXPECT_EQ(IsDirectoryInside(path.c_str(), m_root.c_str()), c.inside) << c.name;
  }
}

}  // namespace
