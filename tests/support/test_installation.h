// A temporary installation folder named by the in-process registry value,
// for tests of code that reads its configuration from there.
#pragma once
#include <string>

#include "tests/support/temp_folder.h"

class TestInstallation {
 public:
  // Sets the registry value Target to a fresh folder.
  TestInstallation();
  // Forgets the registry value.
  ~TestInstallation();
  TestInstallation(const TestInstallation&) = delete;
  TestInstallation& operator=(const TestInstallation&) = delete;

  const std::string& path() const { return m_dir.path(); }
  // path() + "/" + relative ('/' separators, UTF-8 names).
  std::string Join(const std::string& relative) const { return m_dir.Join(relative); }
  // Writes a file, making its missing folders.
  void Write(const std::string& relative, const std::string& bytes) const;
  // Points Target somewhere else (or at nothing, with an empty text).
  static void SetTarget(const std::string& value);

 private:
  TempFolder m_dir;
};
