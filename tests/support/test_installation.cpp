/*
 * Points the in-process registry value Target at a temporary folder while the object lives, clears
 * the registry values on destruction, and writes files below that folder after creating any
 * missing parent folders.
 */
#include "tests/support/test_installation.h"

#include <filesystem>

#include "platform/registry.h"

namespace {

const char kInstallKey[] = "HKEY_LOCAL_MACHINE\\Software\\Korvalent\\Quorvane";

}  // namespace

TestInstallation::TestInstallation() {
  // m_dir is built before this body runs, so its folder already exists when Target is set.
  SetTarget(m_dir.path());
}

TestInstallation::~TestInstallation() {
  RegistryClearValues();
}

void TestInstallation::Write(const std::string& relative, const std::string& bytes) const {
  std::filesystem::path file(Join(relative));
  std::filesystem::create_directories(file.parent_path());
  WriteFileBytes(file.string(), bytes);
}

void TestInstallation::SetTarget(const std::string& value) {
  RegistrySetValue(kInstallKey, "Target", value.c_str());
}
