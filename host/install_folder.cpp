#include "host/install_folder.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/confined_path.h"
#include "platform/cp932.h"
#include "platform/descriptor_io.h"
#include "platform/registry.h"

const char kProductKey[] = "HKEY_LOCAL_MACHINE\\Software\\Korvalent\\Quorvane";

namespace {

const char kTargetValue[] = "Target";

// Each module links its own copy of the registry stand-in, so a value set
// in-process here stays in the host's copy. The modules read the registry
// file instead, so the host gives them one: a memory file holding Target,
// named through QUORVANE_REGISTRY, made before any thread runs and kept
// open for the life of the process.
bool ShareWithModules(const std::string& value, std::string* error) {
  std::string text =
      "[" + std::string(kProductKey) + "]\r\n" + kTargetValue + "=\"" + value + "\"\r\n";
  int fd = memfd_create("qnhttpd-registry", 0);
  if (fd < 0 || !fdio::WriteAll(fd, text.data(), text.size())) {
    *error = "cannot make the registry file for the modules";
    if (fd >= 0) close(fd);
    return false;
  }
  std::string name = "/proc/self/fd/" + std::to_string(fd);
  setenv(kRegistryFileVariable, name.c_str(), 1);
  return true;
}

}  // namespace

bool SetInstallFolder(const std::string& dir, std::string* error) {
  // Configured paths are code page 932 text; the file layer turns them back.
  std::string value = cp932::FromUtf8(dir);
  if (cp932::ToUtf8(value) != dir || dir.find_first_of("\r\n") != std::string::npos) {
    *error = "the installation folder's name has no code page 932 form: " + dir;
    return false;
  }
  RegistrySetValue(kProductKey, kTargetValue, value.c_str());
  return ShareWithModules(value, error);
}

std::string InstallFolderFromRegistry() {
  CString value;
  if (!RegistryGetValue(kProductKey, kTargetValue, value) || value.GetLength() == 0) return "";
  return confined::RealPath(cp932::ToUtf8(value.c_str()));
}
