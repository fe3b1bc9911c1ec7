/*
 * Checks an installation folder in two passes. FindMissingInstallationFiles converts the UTF-8
 * folder name to code page 932 and looks for qnshare.ini, for _default/_system and, for each level
 * folder under _default, for its htmlform templates. CheckInstallation then adds the settings
 * pass. That pass reads qnshare.ini, each level's userinfo.ini and each user folder's
 * userinfo.ini, and a CBadSettingCollector gathers the reports those reads make. Every finding is
 * one plain string, and settings findings follow the missing-file lines.
 */
#include "host/install_check.h"

#include "base/bad_setting.h"
#include "base/common_profile.h"
#include "base/name_validator.h"
#include "base/user_profile.h"
#include "platform/cp932.h"
#include "platform/file_system.h"

namespace {

// The templates the commands and the shipped pages open by default, and
// the style sheet every page links: a level's pages fail without them.
const char* const kPageFiles[] = {
    "login.kpx",        "welcome.kpx",  "logout.kpx",   "error.kpx",    "close.kpx",
    "back.kpx",         "confirm.kpx",  "msg_list.kpx", "msg_body.kpx", "msg_head.kpx",
    "msg_more.kpx",     "msg_file.kpx", "mailbox.kpx",  "wrt_msg.kpx",  "sent.kpx",
    "mailbox_done.kpx", "tmp_list.kpx", "tmp_body.kpx", "default.css",
};

// Paths for the file layer, which takes Shift_JIS and writes '/' on disk.
std::string Join(const std::string& dir, const std::string& name) {
  return dir + "/" + name;
}

bool Folder(const std::string& sjisPath) {
  return fsys::IsDirectory(sjisPath.c_str());
}

bool File(const std::string& sjisPath) {
  return fsys::IsFile(sjisPath.c_str());
}

std::vector<std::string> Levels(const std::string& root) {
  std::vector<std::string> levels;
  std::vector<fsys::DirEntry> entries;
  // If _default cannot be listed, the list is empty and no level's templates or settings are
  // checked.
  if (!fsys::ListDirectory(Join(root, "_default").c_str(), entries)) return levels;
  for (const fsys::DirEntry& e : entries) {
    if (e.IsDirectory() && IsValidName(e.name, NameKind::kLevel)) levels.push_back(e.name.str());
  }
  return levels;
}

void FindMissingPages(const std::string& root, const std::string& level,
                      std::vector<std::string>& found) {
  const std::string forms = "_default/" + level + "/htmlform";
  // A level without htmlform gets a single line rather than one for each template.
  if (!Folder(Join(root, forms))) {
    found.push_back("missing: " + cp932::ToUtf8(forms));
    return;
  }
  for (const char* name : kPageFiles) {
    const std::string file = forms + "/" + name;
    if (!File(Join(root, file))) found.push_back("missing: " + cp932::ToUtf8(file));
  }
}

// Reading a set reports each of its bad values; the choices are read by
// their lookups.
void CheckSharedSettings(const std::string& root, std::vector<std::string>& found) {
  CCommonProfile shared(Join(root, "qnshare.ini").c_str());
  // The value is dropped; the call only lets the profile report a bad logging level.
  shared.GetLoggingLevel();
  const CString level = shared.GetDefaultUserLevel();
  // The default level must be a valid level name and an existing folder under _default; for
  // example, DefaultUserLevel=gold with no _default/gold is reported as a bad value.
  if (!IsValidName(level, NameKind::kLevel) || !Folder(Join(root, "_default/" + level.str()))) {
    shared.ReportBadValue("DefaultUserLevel", level, "_system");
  }
}

void CheckUserSettings(const std::string& file) {
  // A missing userinfo.ini is not a finding here, because only its values are checked.
  if (!File(file)) return;
  CUserProfile settings(file.c_str());
  settings.GetRcvProtocolNumber();
  settings.GetRcvAuthTypeNumber();
  settings.GetRcvCharCodeNumber();
  settings.GetEncodeTypeNumber();
}

void CheckEverySettingsFile(const std::string& root, std::vector<std::string>& found) {
  // The collector is made before any profile is read and read after the last one, so reports from
  // every file land in it.
  CBadSettingCollector collector;
  if (File(Join(root, "qnshare.ini"))) CheckSharedSettings(root, found);
  for (const std::string& level : Levels(root)) {
    CheckUserSettings(Join(root, "_default/" + level + "/userinfo.ini"));
  }
  std::vector<fsys::DirEntry> users;
  if (fsys::ListDirectory(Join(root, "users").c_str(), users)) {
    for (const fsys::DirEntry& user : users) {
      if (user.IsDirectory())
        CheckUserSettings(Join(root, "users/" + user.name.str() + "/userinfo.ini"));
    }
  }
  // The settings lines come after whatever the file check already found.
  for (const std::string& line : collector.Lines()) found.push_back(line);
}

}  // namespace

std::vector<std::string> FindMissingInstallationFiles(const std::string& dir) {
  std::vector<std::string> found;
  const std::string root = cp932::FromUtf8(dir);
  // Nothing else can be checked without the folder, so the single finding quotes the UTF-8 name as
  // given.
  if (!Folder(root)) {
    found.push_back("missing: the installation folder " + dir);
    return found;
  }
  if (!File(Join(root, "qnshare.ini"))) found.push_back("missing: qnshare.ini");
  // Without _default/_system the check stops before the level templates are looked at.
  if (!Folder(Join(root, "_default/_system"))) {
    found.push_back("missing: _default/_system");
    return found;
  }
  for (const std::string& level : Levels(root)) FindMissingPages(root, level, found);
  return found;
}

std::vector<std::string> CheckInstallation(const std::string& dir) {
  std::vector<std::string> found = FindMissingInstallationFiles(dir);
  const std::string root = cp932::FromUtf8(dir);
  // Settings are checked even when files are missing, as long as the folder exists.
  if (Folder(root)) CheckEverySettingsFile(root, found);
  return found;
}
