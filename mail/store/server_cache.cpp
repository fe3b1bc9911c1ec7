#include "mail/store/server_cache.h"

#include "base/directory_tree.h"
#include "base/file_utils.h"
#include "base/path_utils.h"
#include "mail/mime/mime_entity.h"
#include "mail/store/mailbox_name.h"
#include "mail/store/message_cache.h"
#include "mail/store/message_key.h"
#include "mail/store/message_list.h"
#include "platform/confined_path.h"
#include "platform/file_system.h"

CServerCache::CServerCache(const CMailStore& owner) : m_owner(owner) {}

bool CServerCache::SetFolders(const CFolderLocation& cache, const char* name) {
  m_folders.root = cache;
  m_folders.storeRoot = CFolderLocation::Join(cache, name);
  m_folders.current = m_folders.storeRoot;
  const CString& path = m_folders.storeRoot.GetPath();
  return IsDirectory(path) || CreateDirectoryTree(path, fsys::Visibility::kServed);
}

// Cache folders are served, so the pages can link to the files in them.
int CServerCache::PrepareMailbox(const char* name, CFolderLocation& folder) const {
  return CMailStore::ResolveMailboxFolder(m_folders.storeRoot, name, fsys::Visibility::kServed,
                                          folder);
}

void CServerCache::SelectMailbox(const CFolderLocation& folder) {
  m_folders.current = folder;
  m_serverListPath = JoinPath(folder.GetPath(), kServerListName);
}

bool CServerCache::SaveToCache(CMimeEntity& entity, const char* uid, fsys::LastName last) const {
  return SaveMessageCache(entity, m_owner.GetFolders().root, m_owner.GetCurrentMailboxLocation(),
                          uid, m_owner.GetCacheMode(), m_owner.GetCacheParam(), last);
}

bool CServerCache::SaveServerList(const CMessageList* list) const {
  if (!list) {
    DeleteServerList();
    return true;
  }
  if (m_serverListPath.IsEmpty()) return false;
  return list->Save(m_serverListPath, m_owner.GetCacheMode(), m_owner.GetCacheParam());
}

bool CServerCache::LoadServerList(CMessageList& list) const {
  return !m_serverListPath.IsEmpty() && list.Load(m_serverListPath);
}

// Nothing outside the user's cache folder is ever removed.
void CServerCache::DeleteServerList() const {
  if (m_serverListPath.IsEmpty() || m_folders.root.GetPath().IsEmpty()) return;
  if (!IsPathInside(m_serverListPath, m_folders.root.GetPath())) return;
  if (fsys::IsFile(m_serverListPath)) fsys::RemoveFile(m_serverListPath);
}

void CServerCache::DeleteMailboxList(const char* name) const {
  if (m_folders.storeRoot.GetPath().IsEmpty() || !IsValidMailboxName(name)) return;
  const CString path =
      JoinPath(CFolderLocation::Join(m_folders.storeRoot, name).GetPath(), kServerListName);
  if (!IsPathInside(path, m_folders.root.GetPath())) return;
  if (fsys::IsFile(path)) fsys::RemoveFile(path);
}

void CServerCache::MarkReadInServerList(CMimeEntity& entity) const {
  CMessageList list;
  if (!LoadServerList(list)) return;
  CMimeEntity* entry = list.FindByMessageId(GetMessageKey(entity), m_owner.GetKeyMatch());
  if (!entry || entry->GetReadStatus() == 1) return;
  entry->SetReadState(1);
  list.Save(m_serverListPath, m_owner.GetCacheMode(), m_owner.GetCacheParam());
}
