// CServerCache: the cache side of a server store for one user. Every server
// store keeps its parsed messages and its copy of the server's message list
// ("$_list_$.dat") in a cache tree beside its mail folders; a mailbox is a
// folder in both trees. The cache follows the owning store's selection and
// takes its cache settings, key rule and mail folders from it.
#pragma once
#include <memory>

#include "mail/mime/folder_location.h"
#include "mail/store/mail_store.h"
#include "platform/cstring.h"
#include "platform/file_system.h"

class CMessageList;
class CSavedListView;
class CMimeEntity;

class CServerCache {
 public:
  static constexpr const char* kServerListName = "$_list_$.dat";

  explicit CServerCache(const CMailStore& owner);
  CServerCache(const CServerCache&) = delete;
  CServerCache& operator=(const CServerCache&) = delete;

  // The store's cache folder, named name under cache, made when missing; the
  // store root is selected. False when the folder cannot be made.
  bool SetFolders(const CFolderLocation& cache, const char* name);
  bool HasFolders() const { return !m_folders.storeRoot.GetPath().IsEmpty(); }
  // The cache folder of a mailbox, made when missing: 0, or 13 as for the
  // mail folder of the mailbox.
  int PrepareMailbox(const char* name, CFolderLocation& folder) const;
  // The cache folder of a mailbox, made or not. Each level has a folder of
  // its own name's: "Work" and "work" never share one (only INBOX, which
  // servers match ignoring case, is one mailbox in any spelling).
  CFolderLocation GetMailboxFolder(const char* name) const;
  // The same folder relative to the cache root, as the message cache files
  // are placed and linked.
  CFolderLocation GetMailboxLocation(const char* name) const;
  // Follow the owner's selection. The server list path stays that of the
  // last mailbox selected.
  void SelectMailbox(const CFolderLocation& folder);
  // The saved server list of mailbox name, read ahead of its selection:
  // the cache follows name only where its folder and list are there
  // already (nothing is made); null, changing nothing, otherwise.
  std::shared_ptr<const CSavedListView> PreviewServerList(const char* name);
  void SelectRoot() { m_folders.current = m_folders.storeRoot; }

  // The message as its cache file in the owner's selected mailbox (last as
  // for SaveMessageCache).
  bool SaveToCache(CMimeEntity& entity, const char* uid,
                   fsys::LastName last = fsys::LastName::kAnyCase) const;
  // Keeps the list as the server list of the selected mailbox; null deletes it.
  bool SaveServerList(const CMessageList* list) const;
  // The saved server list; false when there is none or it cannot be read.
  bool LoadServerList(CMessageList& list) const;
  // The saved list for showing (saved_list_view.h); null where
  // LoadServerList fails.
  std::shared_ptr<const CSavedListView> ViewServerList() const;
  // Deletes the server list, only inside the user's cache folder.
  void DeleteServerList() const;
  // Deletes the server list of the named mailbox, when it has one; no
  // folder is made.
  void DeleteMailboxList(const char* name) const;
  // The saved server list's entry of the message becomes read (saved only
  // when its mark changed).
  void MarkReadInServerList(CMimeEntity& entity) const;

  const CStoreFolders& GetFolders() const { return m_folders; }
  const CString& GetServerListPath() const { return m_serverListPath; }

 private:
  const CMailStore& m_owner;
  CStoreFolders m_folders;
  CString m_storeName;
  CString m_serverListPath;
};
