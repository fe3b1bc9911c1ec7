// One extension module loaded into the server: its three entry points, asked
// for its version once at load; TerminateExtension and unload when it goes
// (a sanitizer build leaves it mapped so leak reports can name its code).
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

  const std::string& Name() const { return m_name; }
  const std::string& Description() const { return m_description; }
  uint32_t Version() const { return m_version; }
  // Whether the command a request with this query (raw, without '?') names
  // changes state, so that only a POST may run it: the module's command
  // table says, as the module would choose the command for a GET.
  bool PostOnly(const std::string& query) const;
  // Whether the command a GET with this query names takes no parameters (the
  // module's Default page): with no session and no account it writes a fixed
  // page and reaches no mail server, so it may run where nothing may block.
  bool FixedPage(const std::string& query) const;

  // One request; the module may be called from many threads at once.
  uint32_t HttpExtensionProc(QN_EXTENSION_CONTROL_BLOCK* ecb) const { return m_proc(ecb); }

 private:
  ExtensionModule() = default;

  std::string m_name;
  std::string m_description;
  uint32_t m_version = 0;
  const CommandTable* m_commands = nullptr;  // the module's own, while it is loaded
  char m_delimiter = '&';
  void* m_handle = nullptr;
  QN_HTTP_EXTENSION_PROC_FN m_proc = nullptr;
  QN_TERMINATE_EXTENSION_FN m_terminate = nullptr;
};
