#include "platform/folder_names.h"

#include <dirent.h>

#include "platform/cp932.h"
#include "platform/file_system.h"
#include "platform/sjis.h"

namespace {

// In UTF-8 every byte of a non-ASCII character is 0x80 or above, so lowering
// ASCII bytes matches names as the file layer does.
std::string Folded(std::string name) {
  for (char& c : name) c = sjis::ToLowerAscii(c);
  return name;
}

}  // namespace

bool CFolderNames::Read(const char* folder) {
  m_names.clear();
  std::string disk = fsys::ToDiskPath(folder);
  DIR* dir = disk.empty() ? nullptr : opendir(disk.c_str());
  if (!dir) return false;
  while (struct dirent* e = readdir(dir)) m_names.insert(Folded(e->d_name));
  closedir(dir);
  return true;
}

bool CFolderNames::Contains(const char* name) const {
  return m_names.count(Folded(cp932::ToUtf8(name))) != 0;
}

void CFolderNames::Add(const char* name) {
  m_names.insert(Folded(cp932::ToUtf8(name)));
}
