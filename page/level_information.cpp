/*
 * Holds a level name, the _system level when given a null or empty one, and at construction loads
 * that level's userinfo.ini through the configuration's file lookup. When the file is not found,
 * there is no profile.
 */
#include "page/level_information.h"

namespace {

const char kSystemLevel[] = "_system";
const char kSettingsFile[] = "userinfo.ini";

}  // namespace

CLevelInformation::CLevelInformation(CCommonInformation* information, const char* level)
    : m_strLevel(level && *level ? level : kSystemLevel), m_pInformation(information) {
  CString path;
  if (GetFilePath(kSettingsFile, path)) m_pProfile = std::make_unique<CUserProfile>(path);
}

CLevelInformation::~CLevelInformation() = default;

bool CLevelInformation::GetFilePath(const char* fileName, CString& path) const {
  // Without a configuration no file can be found, so the profile stays null.
  if (!m_pInformation) return false;
  return m_pInformation->FindUserFile(nullptr, m_strLevel, nullptr, nullptr, fileName, path);
}
