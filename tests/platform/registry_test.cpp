/*
 * Tests the registry lookup, which reads values from an INI-style file named by the environment
 * variable kRegistryFileVariable and from values set inside the process. The fixture points the
 * variable at a file in a fresh temporary folder. It also clears in-process values both before and
 * after each test, so no test sees another's settings. The cases cover case-insensitive matching
 * of sections and names, a memory file reached through its /proc/self/fd path, the in-process
 * override, a missing file, and readers that run while a value is being set.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

// Most tests look this key up, and the tests that build the file write it verbatim as the section
// header.
const char kKey[] = "HKEY_LOCAL_MACHINE\\Software\\Korvalent\\Quorvane";

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_file = m_dir.Join("registry.ini");
    // The overwrite flag 1 replaces any value the host or an earlier test left in the environment.
    setenv(kRegistryFileVariable, m_file.c_str(), 1);
    // In-process values outlive a test; clearing them here keeps a RegistrySetValue from an
    // earlier test from hiding the file's value.
    RegistryClearValues();
  }
  void TearDown() override {
    unsetenv(kRegistryFileVariable);
    RegistryClearValues();
  }

  TempFolder m_dir;
  std::string m_file;
};

TEST_F(RegistryTest, ReadsTheValueFromTheFileNamedByTheEnvironment) {
  // A first section with another path proves the right section is chosen. The second section is
  // written in lower case, so the lookup must fold the case of both the key and the name.
  WriteFileBytes(m_file,
                 "[HKEY_LOCAL_MACHINE\\Software\\Other]\r\nTarget=/wrong\r\n"
                 "[hkey_local_machine\\software\\korvalent\\quorvane]\r\ntarget=/opt/qn\r\n");
  CString value;
  EXPECT_TRUE(RegistryGetValue(kKey, "Target", value));
  EXPECT_EQ(value, "/opt/qn");
  EXPECT_FALSE(RegistryGetValue(kKey, "Missing", value));
  // The same path under another hive must not match, so the hive is part of the key.
  EXPECT_FALSE(
      RegistryGetValue("HKEY_CURRENT_USER\\Software\\Korvalent\\Quorvane", "Target", value));
}

// The host passes the registry on as a memory file named by its descriptor:
// each change of it is seen, and a closed descriptor names no file.
TEST_F(RegistryTest, MemoryFileNamedByItsDescriptorIsFollowed) {
  const int fd = memfd_create("registry-test", 0);
  ASSERT_GE(fd, 0);
  // A memory file has no path of its own; the /proc/self/fd entry of its descriptor is its only
  // name.
  const std::string name = "/proc/self/fd/" + std::to_string(fd);
  setenv(kRegistryFileVariable, name.c_str(), 1);
  auto put = [&](const std::string& target) {
    const std::string text = std::string("[") + kKey + "]\r\nTarget=" + target + "\r\n";
    // The file is truncated before each rewrite, so a shorter text leaves no tail of the old one
    // behind.
    ASSERT_EQ(ftruncate(fd, 0), 0);
    ASSERT_EQ(pwrite(fd, text.data(), text.size(), 0), ssize_t(text.size()));
  };
  CString value;
  put("/first/value");
  EXPECT_TRUE(RegistryGetValue(kKey, "Target", value));
  // Settled, so its values are kept from here on; a change of the same size
  // is still seen.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  // After the pause the file counts as settled, and this read is the one whose values are kept.
  EXPECT_TRUE(RegistryGetValue(kKey, "Target", value));
  EXPECT_EQ(value, "/first/value");
  // "/first/value" and "/other/value" are both 12 characters long, so the file size alone cannot
  // show that the content changed.
  put("/other/value");
  EXPECT_TRUE(RegistryGetValue(kKey, "Target", value));
  EXPECT_EQ(value, "/other/value");
  close(fd);
  // Once the descriptor is closed its /proc path names nothing, so the lookup fails rather than
  // falling back on the kept values.
  EXPECT_FALSE(RegistryGetValue(kKey, "Target", value));
  // Only a whole descriptor number stands for a descriptor.
  for (const std::string& other : {name + "x", std::string("/proc/self/fd/"), name + "/"}) {
    // Each name has extra text, no number, or a trailing slash, and each must be refused.
    setenv(kRegistryFileVariable, other.c_str(), 1);
    EXPECT_FALSE(RegistryGetValue(kKey, "Target", value)) << other;
  }
}

TEST_F(RegistryTest, MissingFileMeansMissingValue) {
  // The preset text lets the test show that a failed lookup leaves the output unchanged.
  CString value("untouched");
  EXPECT_FALSE(RegistryGetValue(kKey, "Target", value));
  EXPECT_EQ(value, "untouched");
}

TEST_F(RegistryTest, InProcessValueWinsOverTheFile) {
  WriteFileBytes(m_file, std::string("[") + kKey + "]\r\nTarget=/from/file\r\n");
  RegistrySetValue(kKey, "Target", "/from/option");
  CString value;
  EXPECT_TRUE(
      RegistryGetValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvalent\\Quorvane", "TARGET", value));
  EXPECT_EQ(value, "/from/option");
  // After clearing, the file's value shows again: the in-process value only hid it.
  RegistryClearValues();
  EXPECT_TRUE(RegistryGetValue(kKey, "Target", value));
  EXPECT_EQ(value, "/from/file");
}

TEST_F(RegistryTest, ReadersRunWhileAValueIsSet) {
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    // The fixture's file does not exist, so a reader either misses or, after the set, sees the
    // whole value. It must never see a partial one.
    readers.emplace_back([] {
      for (int n = 0; n < 200; ++n) {
        CString value;
        if (RegistryGetValue(kKey, "Target", value)) {
          EXPECT_EQ(value, "/set");
        }
      }
    });
  }
  RegistrySetValue(kKey, "Target", "/set");
  // Joining before the test ends keeps the readers from outliving the fixture's TearDown.
  for (std::thread& r : readers) r.join();
}

}  // namespace
