/*
 * Finds and reads a user's userinfo.ini, then completes the level and the titles from the
 * installation's settings where the user's file leaves them empty.
 */
#include "send/user_settings.h"

#include "base/file_utils.h"
#include "base/name_validator.h"
#include "base/path_utils.h"
#include "base/user_folder_name.h"
#include "send/system_settings.h"

namespace {

const char kUserFile[] = "userinfo.ini";
const char kBookFolder[] = "addrbook";

}  // namespace

bool CUserSettings::OpenForUser(const char* userName) {
  // Null installation settings or a name that cannot be a user's fail before any path is built.
  if (!m_pSystem || !IsValidName(userName, NameKind::kUser)) return false;
  const CString& users = m_pSystem->GetUsersFolder();
  const CString path = JoinPath(JoinPath(users, UserFolderName(users, userName)), kUserFile);
  if (!FileExists(path)) return false;
  Open(path);
  return true;
}

void CUserSettings::Read() {
  m_strBookFolder = JoinPath(GetFolder(), kBookFolder);
  m_strUserLevel = ReadText("UserLevel", "");
  // An empty level or one the installation does not list takes the default level; without
  // installation settings the user's text stays as read, even empty.
  if (m_pSystem && (m_strUserLevel.IsEmpty() || !m_pSystem->FindLevel(m_strUserLevel))) {
    m_strUserLevel = m_pSystem->GetDefaultUserLevel();
  }
  m_strCommonTitle = ReadText("_common", "");
  if (m_strCommonTitle.IsEmpty() && m_pSystem) m_strCommonTitle = m_pSystem->GetCommonTitle();
  m_strUserTitle = ReadText("_user", "");
  if (m_strUserTitle.IsEmpty() && m_pSystem) m_strUserTitle = m_pSystem->GetUserTitle();
}
