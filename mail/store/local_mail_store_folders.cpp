// The folder operations of the local store: every mailbox name passes the
// mailbox-name rule, and nothing is created, removed or moved outside the root.
#include <vector>

#include "base/directory_tree.h"
#include "base/file_utils.h"
#include "base/path_utils.h"
#include "mail/store/local_mail_store.h"
#include "mail/store/mailbox_name.h"
#include "platform/confined_path.h"
#include "platform/file_system.h"

namespace {

// Mailboxes nest no deeper than this in a listing.
constexpr int kMaxFolderDepth = 64;

// The mailbox's folder below the root, refused names and places outside the
// root giving false.
bool MailboxPath(const char* root, const char* name, CString& path) {
  if (!root || !*root || !IsValidMailboxName(name)) return false;
  path = CFolderLocation::Join(CFolderLocation(root), name).GetPath();
  return IsPathInside(path, root);
}

bool IsMessageFile(const CString& name) {
  return fsys::MatchPattern(name, "*.mbc");
}

void WalkFolders(const CString& folder, const CString& prefix, CMailboxList& list, int depth) {
  std::vector<fsys::DirEntry> entries;
  if (depth >= kMaxFolderDepth || !fsys::ListDirectory(folder, entries)) return;
  int index = 0;
  for (const fsys::DirEntry& entry : entries) {
    // Links are not followed, and names the rule refuses could not be opened.
    if (!entry.IsDirectory() || !IsValidMailboxComponent(entry.name)) continue;
    CMailboxEntry mailbox;
    mailbox.Index = index++;
    mailbox.Name = prefix.IsEmpty() ? entry.name : prefix + "/" + entry.name;
    mailbox.Attributes = CMailboxEntry::kSelectable;
    list.push_back(mailbox);
    WalkFolders(JoinPath(folder, entry.name), mailbox.Name, list, depth + 1);
  }
}

}  // namespace

std::unique_ptr<CMailboxList> CLocalMailStore::ListFolderTree(const char* root) {
  auto list = std::make_unique<CMailboxList>();
  if (root && *root) WalkFolders(root, CString(), *list, 0);
  if (list->empty()) return nullptr;
  return list;
}

bool CLocalMailStore::MakeFolder(const char* root, const char* name) {
  CString path;
  if (!MailboxPath(root, name, path)) return false;
  if (!IsDirectory(path)) CreateDirectoryTree(path);
  return IsDirectoryInside(path, root);
}

bool CLocalMailStore::RemoveFolder(const char* root, const char* name) {
  CString path;
  if (!MailboxPath(root, name, path) || !IsDirectory(path)) return false;
  std::vector<fsys::DirEntry> entries;
  if (!fsys::ListDirectory(path, entries)) return false;
  // An index left by messages that have all gone does not keep a mailbox.
  for (const fsys::DirEntry& entry : entries) {
    if (entry.IsDirectory() || entry.name.CompareNoCase(kIndexName) != 0) return false;
  }
  for (const fsys::DirEntry& entry : entries) fsys::RemoveFile(JoinPath(path, entry.name));
  return fsys::RemoveDirectory(path);
}

bool CLocalMailStore::RenameFolder(const char* root, const char* oldName, const char* newName) {
  CString from, to;
  if (!MailboxPath(root, oldName, from) || !MailboxPath(root, newName, to)) return false;
  if (!IsDirectory(from)) return false;
  // A change of letter case alone names the same folder and is allowed.
  if (FileExists(to) && !IsSamePath(from, to)) return false;
  return fsys::Rename(from, to);
}

bool CLocalMailStore::EmptyFolder(const char* root, const char* name) {
  CString path;
  if (!MailboxPath(root, name, path)) return false;
  if (!IsDirectory(path)) return true;
  std::vector<fsys::DirEntry> entries;
  if (!fsys::ListDirectory(path, entries)) return false;
  bool ok = true;
  for (const fsys::DirEntry& entry : entries) {
    if (!entry.IsFile()) continue;
    if (!IsMessageFile(entry.name) && entry.name.CompareNoCase(kIndexName) != 0) continue;
    if (!fsys::RemoveFile(JoinPath(path, entry.name))) ok = false;
  }
  return ok;
}
