/*
 * Reads keys of the Settings section through the platform profile calls. Open records the path and
 * its folder before calling the subclass's Read, which uses ReadText and ReadInt.
 */
#include "send/settings_file.h"

#include "base/path_utils.h"
#include "platform/decimal.h"
#include "platform/profile.h"

namespace {

const char kSection[] = "Settings";
constexpr size_t kTextRoom = 259;

}  // namespace

void CSettingsFile::Open(const char* path) {
  m_strPath = path;
  m_strFolder = GetFolderPart(path);
  Read();
}

CString CSettingsFile::ReadText(const char* key, const char* def) const {
  return GetProfileString(m_strPath, kSection, key, def, kTextRoom);
}

int CSettingsFile::ReadInt(const char* key, int def) const {
  CString text;
  // A key that is present but has empty text still goes to ToInt32 rather than returning def.
  if (!FindProfileString(m_strPath, kSection, key, text, kTextRoom)) return def;
  return decimal::ToInt32(text);
}
