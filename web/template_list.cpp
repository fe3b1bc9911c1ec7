/*
 * Finds the folder of a mail template type and lists the templates in it. FindFiles gathers the
 * *.kmx entries, and each listed one is opened inside the folder and checked not to be binary. Its
 * first line is then read, and the entry is kept only when that line is an X-Title header, whose
 * value becomes the title.
 */
#include "web/template_list.h"

#include "base/common_information.h"
#include "base/file_utils.h"
#include "base/name_validator.h"
#include "base/path_utils.h"
#include "base/text_file.h"
#include "platform/confined_path.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/sjis.h"
#include "web/template_reader.h"

namespace {

const char kTemplatePattern[] = "*.kmx";
const char kTitleField[] = "X-Title";
const int kTitleFieldLength = int(sizeof(kTitleField) - 1);

// Dot files are this platform's hidden files.
bool IsListed(const fsys::DirEntry& entry) {
  return entry.IsFile() && !entry.name.IsEmpty() && entry.name[0] != '.';
}

// The title after "X-Title" and the one character that follows it (normally
// ':'), leading blanks skipped.
bool ParseTitleLine(const CString& line, CString& title) {
  if (line.GetLength() < kTitleFieldLength ||
      sjis::CompareNoCase(line.c_str(), size_t(kTitleFieldLength), kTitleField,
                          size_t(kTitleFieldLength)) != 0) {
    return false;
  }
  // With the field's 7 characters plus one separator, "X-Title: Weekly" gives Mid(8) = " Weekly",
  // trimmed to "Weekly". A line of just "X-Title" or "X-Title:" yields an empty title and is still
  // accepted.
  title = line.GetLength() > kTitleFieldLength + 1 ? line.Mid(kTitleFieldLength + 1) : CString();
  title.TrimLeft(" \t");
  return true;
}

// The file is opened only where it lies, links resolved, inside the folder.
bool ReadTemplateTitle(const CString& folder, const CString& name, CString& title) {
  FileDescriptor fd;
  // A file that cannot be opened inside the folder is left out of the list; it does not fail the
  // whole listing.
  if (!OpenFileInside(JoinPath(folder, name), folder, &fd)) return false;
  CFile file;
  file.Adopt(&fd);
  if (IsBinaryFile(file)) return false;
  CTemplateReader reader(file);
  CString line;
  return reader.ReadLine(line) && ParseTitleLine(line, title);
}

}  // namespace

bool GetTemplateFolder(const CTemplatePage& page, int type, CString& folder) {
  const CCommonInformation* information = page.GetInformation();
  if (!information) return false;
  switch (type) {
    case 0:
      information->MakePath("_default", "_system", "template", nullptr, folder);
      return true;
    case 1: {
      // GetFormLevel turns an unset level into _system, so type 1 then names the same folder as
      // type 0.
      const CString level = page.GetFormLevel();
      if (!IsValidName(level, NameKind::kLevel)) return false;
      information->MakePath("_default", level, "template", nullptr, folder);
      return true;
    }
    case 2:
      if (!IsValidName(page.GetUserName(), NameKind::kUser)) return false;
      information->MakePath("users", page.GetUserName(), "template", nullptr, folder);
      return true;
    default:
      return false;
  }
}

std::unique_ptr<std::vector<TemplateListEntry>> LoadTemplateList(const char* folder) {
  // An existing folder with no templates gives an empty list, not null.
  if (!folder || !IsDirectory(folder)) return nullptr;
  auto list = std::make_unique<std::vector<TemplateListEntry>>();
  std::vector<fsys::DirEntry> entries;
  fsys::FindFiles(JoinPath(folder, kTemplatePattern), entries);
  for (const fsys::DirEntry& entry : entries) {
    CString title;
    if (IsListed(entry) && ReadTemplateTitle(folder, entry.name, title)) {
      list->emplace_back(entry.name, title);
    }
  }
  return list;
}
