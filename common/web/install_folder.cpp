/*
 * Reads the installation folder from a machine-wide registry value and checks that it names an
 * existing directory, turning either failure into E_TARGETFOLDER.
 */
#include "common/web/install_folder.h"

#include "common/base/registry_value.h"
#include "common/base/result_codes.h"
#include "platform/file_system.h"

namespace {

constexpr DWORD kFolderBuffer = 259;

}  // namespace

BOOL ReadInstallFolder(CString& folder) {
  char buffer[kFolderBuffer];
  if (!ReadRegistryValue(HKEY_LOCAL_MACHINE, kProductKeyPath, kInstallValueName, buffer,
                         kFolderBuffer)) {
    return FALSE;
  }
  // An empty value counts as no folder, just like a failed read.
  if (!buffer[0]) return FALSE;
  folder = buffer;
  return TRUE;
}

int FindInstallFolder(CString& folder) {
  if (!ReadInstallFolder(folder) || !fsys::IsDirectory(folder)) return E_TARGETFOLDER;
  return RESULT_SUCCESS;
}
