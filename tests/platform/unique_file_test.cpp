/*
 * Tests CreateUniqueFile, which creates a new file in a folder with a given prefix and suffix,
 * opens it as a CFile and returns its path. Fifty calls must give fifty different names, each file
 * with mode 0600 and holding the one byte written. A missing folder must fail, empty the path and
 * leave the file closed.
 */
#include "platform/unique_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

TEST(UniqueFileTest, MakesNewPrivateFilesOfTheirOwnNames) {
  TempFolder dir;
  const std::string folder = dir.Join("work");
  std::filesystem::create_directory(folder);
  std::set<std::string> names;
  for (int i = 0; i < 50; ++i) {
    CFile file;
    CString path;
    ASSERT_TRUE(CreateUniqueFile(folder.c_str(), "QNS", ".tmp", file, path));
    ASSERT_TRUE(file.Write("x", 1));
    const std::string name = std::string(path.c_str()).substr(folder.size() + 1);
    // The returned path joins folder and name with a backslash, while the file on disk is reached
    // with '/' further down.
    EXPECT_EQ(std::string(path.c_str()).substr(0, folder.size() + 1), folder + "\\");
    EXPECT_EQ(name.rfind("QNS", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp") << name;
    names.insert(name);
    struct stat st = {};
    ASSERT_EQ(stat((folder + "/" + name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 1);
  }
  EXPECT_EQ(names.size(), 50u);

  CFile file;
  CString path = "left";
  EXPECT_FALSE(CreateUniqueFile(dir.Join("missing").c_str(), "QNS", ".tmp", file, path));
  EXPECT_TRUE(path.IsEmpty());
  EXPECT_FALSE(file.IsOpen());
}

}  // namespace
