/*
 * Joins root and keyPath into one registry path and copies the whole value, NUL included, into the
 * caller's buffer, or reports failure.
 */
#include "base/registry_value.h"

#include <cstring>
#include <string>

BOOL ReadRegistryValue(HKEY root, const char* keyPath, const char* valueName, char* buffer,
                       DWORD bufferSize) {
  if (!root || !keyPath || !valueName || !buffer) return FALSE;
  std::string path = std::string(root) + "\\" + keyPath;
  CString value;
  if (!RegistryGetValue(path.c_str(), valueName, value)) return FALSE;
  size_t need = size_t(value.GetLength()) + 1;
  if (need > bufferSize) return FALSE;
  std::memcpy(buffer, value.c_str(), need);
  return TRUE;
}
