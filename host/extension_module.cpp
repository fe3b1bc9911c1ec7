/*
 * Loads an extension module with dlopen, resolves its three entry points and calls
 * GetExtensionVersion once, keeping its version, description, command table and delimiter.
 * PostOnly and FixedPage look up the command a query selects in that table. The destructor calls
 * TerminateExtension only for a module whose version call succeeded, then unloads it unless built
 * with AddressSanitizer.
 */
#include "host/extension_module.h"

#include <dlfcn.h>

#include <cstring>

#include "platform/command_selection.h"

namespace {

// Under AddressSanitizer the module stays mapped after TerminateExtension:
// the leak check runs at exit, and a leak's stack can only name the module's
// code while that code is still loaded.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnloadModules = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnloadModules = false;
#else
constexpr bool kUnloadModules = true;
#endif
#else
constexpr bool kUnloadModules = true;
#endif

// dlerror gives null when no error is pending, so the message falls back to fixed text.
std::string LastDlError() {
  const char* e = dlerror();
  return e ? e : "unknown error";
}

}  // namespace

std::unique_ptr<ExtensionModule> ExtensionModule::Load(const std::string& name,
                                                       const std::string& path,
                                                       std::string* error) {
  std::unique_ptr<ExtensionModule> m(new ExtensionModule);
  m->m_name = name;
  m->m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m->m_handle) {
    *error = "cannot load " + path + ": " + LastDlError();
    return nullptr;
  }
  auto version =
      reinterpret_cast<QN_GET_EXTENSION_VERSION_FN>(dlsym(m->m_handle, "GetExtensionVersion"));
  m->m_proc = reinterpret_cast<QN_HTTP_EXTENSION_PROC_FN>(dlsym(m->m_handle, "HttpExtensionProc"));
  auto terminate =
      reinterpret_cast<QN_TERMINATE_EXTENSION_FN>(dlsym(m->m_handle, "TerminateExtension"));
  // Each early return drops m, whose destructor closes the handle but calls no TerminateExtension,
  // since m_terminate is not yet set.
  if (!version || !m->m_proc || !terminate) {
    *error = path + " lacks an extension entry point";
    return nullptr;
  }
  QN_VERSION_INFO info;
  // Zeroed so that fields the module leaves alone read as zero or null; a null command table makes
  // PostOnly and FixedPage answer false.
  std::memset(&info, 0, sizeof info);
  if (!version(&info)) {
    *error = path + ": GetExtensionVersion failed";
    return nullptr;
  }
  // From here on the module counts as started and must be told to terminate.
  m->m_terminate = terminate;
  m->m_version = info.dwExtensionVersion;
  // Forces a terminator into the array's last byte, so the copy below ends inside the buffer even
  // if the module filled it.
  info.lpszExtensionDesc[QN_MAX_DESC_LEN - 1] = '\0';
  m->m_description = info.lpszExtensionDesc;
  m->m_commands = info.pCommandTable;
  m->m_delimiter = info.cDelimiter;
  return m;
}

bool ExtensionModule::PostOnly(const std::string& query) const {
  if (!m_commands) return false;
  const CommandEntry* entry = SelectGetCommand(*m_commands, query.c_str(), m_delimiter);
  return entry && entry->bPostOnly;
}

bool ExtensionModule::FixedPage(const std::string& query) const {
  if (!m_commands) return false;
  const CommandEntry* entry = SelectGetCommand(*m_commands, query.c_str(), m_delimiter);
  // True only when the chosen command declares no parameter types and its declaration is absent or
  // empty.
  return entry && entry->nTypes == 0 && (!entry->pszDeclaration || !*entry->pszDeclaration);
}

ExtensionModule::~ExtensionModule() {
  // Called before dlclose, because the function lives in the module's own code.
  if (m_terminate) m_terminate(0);
  if (m_handle && kUnloadModules) dlclose(m_handle);
}
