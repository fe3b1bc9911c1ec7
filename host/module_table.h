// The four extension modules of the system and the URLs that reach them:
// /bin/<name>, the name matched ignoring case, an optional ".dll" accepted.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host/extension_module.h"

class ModuleTable {
 public:
  ModuleTable() = default;
  ~ModuleTable() { Unload(); }
  ModuleTable(const ModuleTable&) = delete;
  ModuleTable& operator=(const ModuleTable&) = delete;

  // Loads qnentry.so, qnpull.so, qnpost.so and qnshare.so from dir; all or
  // none (error says which failed).
  bool Load(const std::string& dir, std::string* error);
  // TerminateExtension and unload, in the reverse order of loading.
  void Unload();

  // The module a decoded request path names, or null.
  const ExtensionModule* Find(const std::string& path) const;
  const std::vector<std::unique_ptr<ExtensionModule>>& Modules() const { return m_modules; }

 private:
  std::vector<std::unique_ptr<ExtensionModule>> m_modules;
};
