/*
 * Maps mailbox names to folders under one store's cache root and keeps the path of the selected
 * mailbox's saved server list, which the save, load, view, delete and mark-read calls all act on.
 * SetFolders gives the store root that every mailbox folder is joined to. A mailbox becomes
 * selected through SelectMailbox or a successful PreviewServerList. While the list path is empty,
 * the list calls return false or null, or do nothing. ExactLevels turns a mailbox name into folder
 * names one level at a time.
 */
#include "mail/store/server_cache.h"

#include "base/directory_tree.h"
#include "base/file_utils.h"
#include "base/path_utils.h"
#include "base/result_codes.h"
#include "base/user_folder_name.h"
#include "mail/mime/mime_entity.h"
#include "mail/store/mailbox_name.h"
#include "mail/store/message_cache.h"
#include "mail/store/message_key.h"
#include "mail/store/message_list.h"
#include "mail/store/saved_list_view.h"
#include "platform/confined_path.h"
#include "platform/file_system.h"

CServerCache::CServerCache(const CMailStore& owner) : m_owner(owner) {}

// The locations are set before the folder is checked, so they stay set even when the folder cannot
// be made.
bool CServerCache::SetFolders(const CFolderLocation& cache, const char* name) {
  m_folders.root = cache;
  m_storeName = name;
  m_folders.storeRoot = CFolderLocation::Join(cache, name);
  m_folders.current = m_folders.storeRoot;
  const CString& path = m_folders.storeRoot.GetPath();
  return IsDirectory(path) || CreateDirectoryTree(path, fsys::Visibility::kServed);
}

namespace {

const char kInbox[] = "inbox";
const char kLevelSeparator = '/';

// The folder names of name's levels below root, joined by '/'.
CString ExactLevels(const CString& root, const CString& name) {
  // INBOX in any spelling is kept exactly as given and is not matched level by level.
  if (name.CompareNoCase(kInbox) == 0) return name;
  CString relative;
  const std::string& text = name.str();
  // Example: "Work/Sub" gives ExactFolderName(root, "Work"), then ExactFolderName on that folder
  // for "Sub", and the two are joined with '/'. The loop ends once start passes the end, so a name
  // ending in '/' has an empty last level.
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find(kLevelSeparator, start);
    if (end == std::string::npos) end = text.size();
    const std::string level = text.substr(start, end - start);
    // The parent is taken before the separator is appended, so it is the folder of the levels
    // already matched.
    const CString parent = relative.IsEmpty() ? root : JoinPath(root, relative);
    if (!relative.IsEmpty()) relative += kLevelSeparator;
    relative += ExactFolderName(parent, level.c_str());
    start = end + 1;
  }
  return relative;
}

}  // namespace

// Cache folders are served, so the pages can link to the files in them.
int CServerCache::PrepareMailbox(const char* name, CFolderLocation& folder) const {
  // An invalid name fails with E_NOMAILBOX before any folder is resolved or made.
  if (!IsValidMailboxName(name)) return E_NOMAILBOX;
  return CMailStore::ResolveFolderPath(m_folders.storeRoot,
                                       ExactLevels(m_folders.storeRoot.GetPath(), name),
                                       fsys::Visibility::kServed, folder);
}

CFolderLocation CServerCache::GetMailboxFolder(const char* name) const {
  return CFolderLocation::Join(m_folders.storeRoot,
                               ExactLevels(m_folders.storeRoot.GetPath(), name));
}

CFolderLocation CServerCache::GetMailboxLocation(const char* name) const {
  // The location starts from the store name and a copy of it with each backslash turned to '/', so
  // the levels are joined relative to the cache root.
  CString url(m_storeName);
  url.Replace('\\', '/');
  return CFolderLocation::Join(CFolderLocation(m_storeName, url),
                               ExactLevels(m_folders.storeRoot.GetPath(), name));
}

void CServerCache::SelectMailbox(const CFolderLocation& folder) {
  m_folders.current = folder;
  // Each later list call reads or writes this path until the next selection.
  m_serverListPath = JoinPath(folder.GetPath(), kServerListName);
}

std::shared_ptr<const CSavedListView> CServerCache::PreviewServerList(const char* name) {
  if (!HasFolders() || !IsValidMailboxName(name)) return nullptr;
  const CFolderLocation folder = GetMailboxFolder(name);
  // Only a folder that IsDirectoryInside places under the store root is read.
  if (!IsDirectoryInside(folder.GetPath(), m_folders.storeRoot.GetPath())) return nullptr;
  std::shared_ptr<const CSavedListView> view =
      CSavedListView::Open(JoinPath(folder.GetPath(), kServerListName));
  // Selection comes only after the view has opened, so a missing or unreadable list leaves the
  // previous selection and list path as they were.
  if (view) SelectMailbox(folder);
  return view;
}

bool CServerCache::SaveToCache(CMimeEntity& entity, const char* uid, fsys::LastName last) const {
  // The file is placed by the owner's root and current mailbox location, not by this cache's own
  // selection.
  return SaveMessageCache(entity, m_owner.GetFolders().root, m_owner.GetCurrentMailboxLocation(),
                          uid, m_owner.GetCacheMode(), m_owner.GetCacheParam(), last);
}

bool CServerCache::SaveServerList(const CMessageList* list) const {
  if (!list) {
    // A null list returns true whatever the delete does, because DeleteServerList reports nothing.
    DeleteServerList();
    return true;
  }
  // With no mailbox selected, nothing is saved.
  if (m_serverListPath.IsEmpty()) return false;
  return list->Save(m_serverListPath, m_owner.GetCacheMode(), m_owner.GetCacheParam());
}

bool CServerCache::LoadServerList(CMessageList& list) const {
  return !m_serverListPath.IsEmpty() && list.Load(m_serverListPath);
}

std::shared_ptr<const CSavedListView> CServerCache::ViewServerList() const {
  return m_serverListPath.IsEmpty() ? nullptr : CSavedListView::Open(m_serverListPath);
}

// Nothing outside the user's cache folder is ever removed. Where it lies is
// asked only of a file that is there: that takes a walk of both paths.
void CServerCache::DeleteServerList() const {
  if (m_serverListPath.IsEmpty() || m_folders.root.GetPath().IsEmpty()) return;
  if (!fsys::IsFile(m_serverListPath)) return;
  if (IsPathInside(m_serverListPath, m_folders.root.GetPath())) fsys::RemoveFile(m_serverListPath);
}

void CServerCache::DeleteMailboxList(const char* name) const {
  if (m_folders.storeRoot.GetPath().IsEmpty() || !IsValidMailboxName(name)) return;
  // The folder the mailbox's listing saves in: a name differing only in
  // case from another's has a folder of its own.
  const CString path = JoinPath(GetMailboxFolder(name).GetPath(), kServerListName);
  // The guard is the user's cache root, as in DeleteServerList, and not the store root.
  if (fsys::IsFile(path) && IsPathInside(path, m_folders.root.GetPath())) fsys::RemoveFile(path);
}

void CServerCache::MarkReadInServerList(CMimeEntity& entity) const {
  CMessageList list;
  // The selected mailbox's list is read, and the entity is looked up in it by its key under the
  // owner's key match.
  if (!LoadServerList(list)) return;
  CMimeEntity* entry = list.FindByMessageId(GetMessageKey(entity), m_owner.GetKeyMatch());
  // An entry that is already read returns without writing, so the file is not rewritten.
  if (!entry || entry->GetReadStatus() == 1) return;
  entry->SetReadState(1);
  // The whole list is written back, and a failed save is not reported.
  list.Save(m_serverListPath, m_owner.GetCacheMode(), m_owner.GetCacheParam());
}
