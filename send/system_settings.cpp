/*
 * Fills the address books' settings in order: folders first, then titles and format texts, then
 * the user levels. Each text falls back to its constant, and each folder falls back to a path
 * under the base folder.
 */
#include "send/system_settings.h"

#include <algorithm>

#include "base/directory_tree.h"
#include "base/path_utils.h"

namespace {

const char kCommonTitle[] = "\x8B\xA4\x97\x4C";  // 共有 in code page 932
const char kUserTitle[] = "\x8C\xC2\x90\x6C";    // 個人
const char kMailToForm[] = "%fullname% <%mailaddress%>";
const char kBookDisplayStyle[] = "[%s]%s";
// The address books' own default, which differs from the level the shared
// settings give new users.
const char kDefaultUserLevel[] = "_level07";
constexpr int kDefaultLevelCount = 10;

}  // namespace

const UserLevelEntry* CSystemSettings::FindLevel(const char* key) const {
  for (const UserLevelEntry& level : m_levels) {
    if (level.key.CompareNoCase(key) == 0) return &level;
  }
  return nullptr;
}

void CSystemSettings::Read() {
  ReadFolders();
  m_strCommonTitle = ReadText("_common", kCommonTitle);
  m_strUserTitle = ReadText("_user", kUserTitle);
  m_strMailToForm = ReadText("MailToForm", kMailToForm);
  m_strBookDisplayStyle = ReadText("AddrBookDispStyle", kBookDisplayStyle);
  m_strDefaultUserLevel = ReadText("DefaultUserLevel", kDefaultUserLevel);
  ReadLevels();
}

// The working folder is only named here: whoever writes there makes it.
void CSystemSettings::ReadFolders() {
  m_strBaseFolder = ReadText("BaseFolder", "");
  if (m_strBaseFolder.IsEmpty() || !EnsureFolder(m_strBaseFolder)) {
    // A BaseFolder that is missing or fails EnsureFolder becomes the settings file's own folder
    // without its trailing backslash.
    m_strBaseFolder = RemoveBackslash(GetFolder());
  }
  m_strWorkingFolder = ReadText("WorkingDirectory", "");
  if (m_strWorkingFolder.IsEmpty()) m_strWorkingFolder = JoinPath(m_strBaseFolder, "work");
  m_strUsersFolder = ReadText("UsersFolder", "");
  if (m_strUsersFolder.IsEmpty()) m_strUsersFolder = JoinPath(m_strBaseFolder, "users");
}

void CSystemSettings::ReadLevels() {
  m_levels.clear();
  // The cap applies to the configured count too. With no key, count is min(10, kMaxLevelCount),
  // scanning _level00 to _level09 when the cap allows.
  const int count = std::min(ReadInt("MaxUserLevel", kDefaultLevelCount), kMaxLevelCount);
  for (int n = 0; n < count; ++n) {
    CString key;
    key.Format("_level%02d", n);
    CString title = ReadText(key, "");
    // Levels without a title are skipped, so each entry keeps its n, which need not equal its
    // index in m_levels.
    if (!title.IsEmpty()) m_levels.push_back({n, key, title});
  }
}
