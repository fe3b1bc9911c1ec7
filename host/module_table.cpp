/*
 * Loads the four named modules from .so files in a fixed order, and maps request paths to them.
 */
#include "host/module_table.h"

#include <strings.h>

namespace {

const char* const kModuleNames[] = {"qnentry", "qnpull", "qnpost", "qnshare"};
const char kUrlFolder[] = "/bin/";
const char kDllSuffix[] = ".dll";

}  // namespace

bool ModuleTable::Load(const std::string& dir, std::string* error) {
  // A second Load starts from an empty table.
  Unload();
  for (const char* name : kModuleNames) {
    std::unique_ptr<ExtensionModule> m =
        ExtensionModule::Load(name, dir + "/" + name + ".so", error);
    // One failure unloads the modules already loaded, so the table is never left partly filled.
    if (!m) {
      Unload();
      return false;
    }
    m_modules.push_back(std::move(m));
  }
  return true;
}

void ModuleTable::Unload() {
  while (!m_modules.empty()) m_modules.pop_back();
}

const ExtensionModule* ModuleTable::Find(const std::string& path) const {
  const size_t folder = sizeof kUrlFolder - 1;
  // "/bin/" alone names no module, and the prefix matches in any case.
  if (path.size() <= folder || strncasecmp(path.c_str(), kUrlFolder, folder) != 0) return nullptr;
  std::string name = path.substr(folder);
  const size_t suffix = sizeof kDllSuffix - 1;
  // For example, /BIN/QnPull.DLL becomes QnPull, which matches qnpull; a name that is only ".dll"
  // keeps it.
  if (name.size() > suffix && strcasecmp(name.c_str() + name.size() - suffix, kDllSuffix) == 0) {
    name.resize(name.size() - suffix);
  }
  for (const auto& m : m_modules) {
    if (strcasecmp(name.c_str(), m->Name().c_str()) == 0) return m.get();
  }
  return nullptr;
}
