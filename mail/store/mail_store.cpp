/*
 * Keeps a store's folders and selected mailbox. SetRootFolders fixes the root and the store root
 * beneath it. OpenMailbox turns a mailbox name into a folder under the store root through the
 * static resolvers and makes it current. GetMailboxLocation gives a mailbox's place relative to
 * the root. One kept code records the first write failure until TakeWriteFailure takes it.
 */
#include "mail/store/mail_store.h"

#include "base/directory_tree.h"
#include "base/file_utils.h"
#include "base/result_codes.h"
#include "mail/mime/mime_entity.h"
#include "mail/store/mailbox_name.h"
#include "mail/store/message_list.h"
#include "platform/confined_path.h"

CMailStore::CMailStore() : m_cacheMode(0), m_keyMatch(KeyMatch::kIgnoreCase) {}

CMailStore::~CMailStore() = default;

void CMailStore::SetCacheMode(WORD mode) {
  m_cacheMode = mode;
}

void CMailStore::SetCacheParam(const char* param) {
  m_cacheParam = param;
}

int CMailStore::ResolveMailboxFolder(const CFolderLocation& storeRoot, const char* name,
                                     fsys::Visibility visibility, CFolderLocation& folder) {
  // An empty store root means none was set; it and a refused name both give E_NOMAILBOX before any
  // path is joined.
  if (storeRoot.GetPath().IsEmpty() || !IsValidMailboxName(name)) return E_NOMAILBOX;
  return ResolveFolderPath(storeRoot, name, visibility, folder);
}

int CMailStore::ResolveFolderPath(const CFolderLocation& storeRoot, const char* relative,
                                  fsys::Visibility visibility, CFolderLocation& folder) {
  if (storeRoot.GetPath().IsEmpty()) return E_NOMAILBOX;
  CFolderLocation candidate = CFolderLocation::Join(storeRoot, relative);
  // Nothing is made outside the store; a folder is checked where it is, so
  // a link on the way that leads elsewhere is refused. One there inside the
  // store is taken at once.
  if (!IsDirectoryInside(candidate.GetPath(), storeRoot.GetPath())) {
    // Reached when the candidate is not a directory inside the root: a missing folder is created
    // only when its path lies inside the root, and an existing one whose path lies outside is
    // refused by the next check.
    if (!IsDirectory(candidate.GetPath()) &&
        (!IsPathInside(candidate.GetPath(), storeRoot.GetPath()) ||
         !CreateDirectoryTree(candidate.GetPath(), visibility))) {
      return E_NOMAILBOX;
    }
    if (!IsPathInside(candidate.GetPath(), storeRoot.GetPath())) return E_NOMAILBOX;
  }
  folder = candidate;
  return RESULT_SUCCESS;
}

int CMailStore::OpenMailbox(const char* name) {
  if (m_folders.storeRoot.GetPath().IsEmpty()) return E_NOMAILBOX;
  if (!name || !*name) {
    m_folders.current = m_folders.storeRoot;
    m_currentMailbox.Empty();
    return RESULT_SUCCESS;
  }
  CFolderLocation folder;
  // On failure the current folder and mailbox name stay as they were; folders created here get
  // private visibility.
  int result = ResolveMailboxFolder(m_folders.storeRoot, name, fsys::Visibility::kPrivate, folder);
  if (result != RESULT_SUCCESS) return result;
  m_folders.current = folder;
  m_currentMailbox = name;
  return RESULT_SUCCESS;
}

int CMailStore::OpenDefaultMailbox() {
  return OpenMailbox(nullptr);
}

std::unique_ptr<CMailboxList> CMailStore::GetMailboxTree() {
  return nullptr;
}

BOOL CMailStore::MakeMailbox(const char*) {
  return FALSE;
}

BOOL CMailStore::DeleteMailbox(const char*) {
  return FALSE;
}

BOOL CMailStore::ChangeMailboxName(const char*, const char*) {
  return FALSE;
}

BOOL CMailStore::EmptyMailbox(const char*) {
  return FALSE;
}

std::unique_ptr<CMessageList> CMailStore::GetMessageList() {
  return nullptr;
}

std::unique_ptr<CMimeEntity> CMailStore::GetMessage(const char*, const char*) {
  return nullptr;
}

BOOL CMailStore::DeleteMessage(const char*, const char*) {
  return FALSE;
}

BOOL CMailStore::CopyMessage(const char*, const char*, const char*, bool) {
  return FALSE;
}

bool CMailStore::SetRootFolders(const CFolderLocation& root, const char* name, bool create) {
  // A refused name returns false before any member changes; with create false nothing on disk is
  // touched.
  if (!IsValidMailboxComponent(name)) return false;
  m_storeName = name;
  m_folders.root = root;
  m_folders.storeRoot = CFolderLocation::Join(root, name);
  if (!create) return true;
  return IsDirectory(m_folders.storeRoot.GetPath()) ||
         CreateDirectoryTree(m_folders.storeRoot.GetPath());
}

CFolderLocation CMailStore::GetMailboxLocation(const char* name) const {
  // For example, a store name "u\mail" also goes in as "u/mail" for url before the mailbox name is
  // joined on.
  CString url(m_storeName);
  url.Replace('\\', '/');
  return CFolderLocation::Join(CFolderLocation(m_storeName, url), name);
}

int CMailStore::TakeWriteFailure() {
  // Hands out the kept code and resets it to 0; e.g. NoteWriteFailure(30) then
  // NoteWriteFailure(13) makes this return 30, then 0 on the next call.
  const int code = m_writeFailure;
  m_writeFailure = RESULT_SUCCESS;
  return code;
}

void CMailStore::NoteWriteFailure(int code) {
  if (m_writeFailure == RESULT_SUCCESS) m_writeFailure = code;
}
