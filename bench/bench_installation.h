// A throw-away installation folder for the benchmarks: one template in the
// _system level's htmlform folder, registered as the installation for the
// benchmark's lifetime.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/registry.h"

class BenchInstallation {
 public:
  BenchInstallation(const std::string& templateName, const std::string& templateText) {
    char name[] = "/tmp/qn_bench_XXXXXX";
    m_folder = mkdtemp(name);
    const std::string forms = m_folder + "/_default/_system/htmlform";
    std::filesystem::create_directories(forms);
    std::ofstream(forms + "/" + templateName, std::ios::binary) << templateText;
    setenv(kRegistryFileVariable, (m_folder + "/no-registry.ini").c_str(), 1);
    RegistrySetValue("HKEY_LOCAL_MACHINE\\Software\\Korvalent\\Quorvane", "Target",
                     m_folder.c_str());
  }
  ~BenchInstallation() {
    RegistryClearValues();
    std::filesystem::remove_all(m_folder);
  }
  BenchInstallation(const BenchInstallation&) = delete;
  BenchInstallation& operator=(const BenchInstallation&) = delete;

 private:
  std::string m_folder;
};
