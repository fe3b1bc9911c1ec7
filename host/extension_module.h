// One extension module loaded into the server: its three entry points, asked
// for its version once at load; TerminateExtension and unload when it goes.
#pragma once
#include <memory>
#include <string>

#include "platform/extension_block.h"

class ExtensionModule {
 public:
  // Loads path with dlopen(RTLD_NOW | RTLD_LOCAL) and calls GetExtensionVersion;
  // null with error set when the file, an entry point or the version call fails.
  static std::unique_ptr<ExtensionModule> Load(const std::string& name, const std::string& path,
                                               std::string* error);
  ~ExtensionModule();
  ExtensionModule(const ExtensionModule&) = delete;
  ExtensionModule& operator=(const ExtensionModule&) = delete;

  const std::string& Name() const { return name_; }
  const std::string& Description() const { return description_; }
  uint32_t Version() const { return version_; }

  // One request; the module may be called from many threads at once.
  uint32_t HttpExtensionProc(QN_EXTENSION_CONTROL_BLOCK* ecb) const { return proc_(ecb); }

 private:
  ExtensionModule() = default;

  std::string name_;
  std::string description_;
  uint32_t version_ = 0;
  void* handle_ = nullptr;
  QN_HTTP_EXTENSION_PROC_FN proc_ = nullptr;
  QN_TERMINATE_EXTENSION_FN terminate_ = nullptr;
};
