#include "host/extension_module.h"

#include <dlfcn.h>

#include <cstring>

namespace {

std::string LastDlError() {
  const char* e = dlerror();
  return e ? e : "unknown error";
}

}  // namespace

std::unique_ptr<ExtensionModule> ExtensionModule::Load(const std::string& name,
                                                       const std::string& path,
                                                       std::string* error) {
  std::unique_ptr<ExtensionModule> m(new ExtensionModule);
  m->name_ = name;
  m->handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m->handle_) {
    *error = "cannot load " + path + ": " + LastDlError();
    return nullptr;
  }
  auto version =
      reinterpret_cast<QN_GET_EXTENSION_VERSION_FN>(dlsym(m->handle_, "GetExtensionVersion"));
  m->proc_ = reinterpret_cast<QN_HTTP_EXTENSION_PROC_FN>(dlsym(m->handle_, "HttpExtensionProc"));
  auto terminate =
      reinterpret_cast<QN_TERMINATE_EXTENSION_FN>(dlsym(m->handle_, "TerminateExtension"));
  if (!version || !m->proc_ || !terminate) {
    *error = path + " lacks an extension entry point";
    return nullptr;
  }
  QN_VERSION_INFO info;
  std::memset(&info, 0, sizeof info);
  if (!version(&info)) {
    *error = path + ": GetExtensionVersion failed";
    return nullptr;
  }
  // From here on the module counts as started and must be told to terminate.
  m->terminate_ = terminate;
  m->version_ = info.dwExtensionVersion;
  info.lpszExtensionDesc[QN_MAX_DESC_LEN - 1] = '\0';
  m->description_ = info.lpszExtensionDesc;
  return m;
}

ExtensionModule::~ExtensionModule() {
  if (terminate_) terminate_(0);
  if (handle_) dlclose(handle_);
}
