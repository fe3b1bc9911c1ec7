/*
 * Checks that ReadRegistryValue finds a value by hive, key path and name in the file that
 * kRegistryFileVariable points to, where each bracketed section names a hive and key. A value is
 * returned only when the whole of it and its terminator fit the caller's buffer; otherwise the
 * call fails and nothing cut short is returned.
 */
#include "base/registry_value.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "tests/support/temp_folder.h"

namespace {

const char kKeyPath[] = "Software\\Korvalent\\Quorvane";

TEST(ReadRegistryValueTest, ValueMustFitWithItsTerminator) {
  TempFolder dir;
  std::string file = dir.Join("registry.ini");
  // The reader takes its file from this variable, so each test points it at its own temporary
  // file.
  setenv(kRegistryFileVariable, file.c_str(), 1);
  WriteFileBytes(file, "[HKEY_LOCAL_MACHINE\\Software\\Korvalent\\Quorvane]\r\nTarget=/opt/qn\r\n");

  char buffer[8];
  // "/opt/qn" is 7 characters, and with its NUL it needs exactly the 8 bytes given.
  EXPECT_TRUE(ReadRegistryValue(HKEY_LOCAL_MACHINE, kKeyPath, "Target", buffer, 8));
  EXPECT_STREQ(buffer, "/opt/qn");
  // One byte short: a cut value would name another folder, so it is missing.
  EXPECT_FALSE(ReadRegistryValue(HKEY_LOCAL_MACHINE, kKeyPath, "Target", buffer, 7));
  // A name that is absent under a present key fails.
  EXPECT_FALSE(ReadRegistryValue(HKEY_LOCAL_MACHINE, kKeyPath, "Other", buffer, 8));
  // The same key path under another hive is a different section, so it is not found.
  EXPECT_FALSE(ReadRegistryValue(HKEY_CURRENT_USER, kKeyPath, "Target", buffer, 8));

  // Longer than the profile layer's usual 4095 bytes: still not cut.
  std::string longValue(5000, 'd');
  WriteFileBytes(
      file, "[HKEY_LOCAL_MACHINE\\Software\\Korvalent\\Quorvane]\r\nTarget=" + longValue + "\r\n");
  std::string big(5001, '\0');
  // 4096 bytes cannot hold 5000 characters and a NUL, so the call fails rather than cutting the
  // value.
  EXPECT_FALSE(ReadRegistryValue(HKEY_LOCAL_MACHINE, kKeyPath, "Target", &big[0], 4096));
  // 5000 characters plus the terminator is 5001 bytes, an exact fit.
  EXPECT_TRUE(ReadRegistryValue(HKEY_LOCAL_MACHINE, kKeyPath, "Target", &big[0], 5001));
  EXPECT_EQ(big.c_str(), longValue);
  // Cleared so that later tests do not read this file.
  unsetenv(kRegistryFileVariable);
}

}  // namespace
