/*
 * Creates a unique folder with mkdtemp under the system temporary folder and removes it
 * recursively on destruction. The file helpers read or replace whole files in binary mode.
 */
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qn-test-XXXXXX").string();
  if (mkdtemp(&pattern[0])) m_path = pattern;
  // On failure m_path stays empty; the test records a failure but goes on, and the destructor
  // removes nothing.
  EXPECT_FALSE(m_path.empty()) << "mkdtemp failed";
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  // A file that cannot be opened reads as an empty string.
  return out.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}
