// The common part of the POP clients: mailboxes as local folders; single
// messages shown from the cache folder or the local mailbox, deleted and
// moved locally and, for the inbox, on the server; the saving of a message
// taken in from the server.
#include "mail/net/local_mirror_server.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "base/file_utils.h"
#include "base/path_utils.h"
#include "base/result_codes.h"
#include "mail/mime/mime_entity.h"
#include "mail/store/local_mail_store.h"
#include "mail/store/mailbox_name.h"
#include "mail/store/message_cache.h"
#include "mail/store/message_key.h"
#include "mail/store/message_key_index.h"
#include "mail/store/message_list.h"
#include "platform/confined_path.h"
#include "platform/decimal.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/folder_names.h"

namespace {

int SeqNoOf(const char* text) {
  return text ? int(decimal::ToInt64(text)) : 0;
}

bool HasUid(const char* uid) {
  return uid && *uid;
}

}  // namespace

CLocalMirrorServer::CLocalMirrorServer(const char* service, int defaultPort, const char* host,
                                       int configuredPort)
    : CMailServer(service, defaultPort, host, configuredPort), m_isInbox(FALSE) {}

CLocalMirrorServer::~CLocalMirrorServer() = default;

int CLocalMirrorServer::OpenMailbox(const char* name) {
  const bool inbox = !name || !*name || CString(name).CompareNoCase("inbox") == 0;
  FinishInterruptedMoveOnce();
  int result = CMailServer::OpenMailbox(name);
  if (result == RESULT_SUCCESS) m_isInbox = inbox;
  return result;
}

void CLocalMirrorServer::FinishInterruptedMoveOnce() {
  const CString& root = m_folders.storeRoot.GetPath();
  if (root.IsEmpty() || root == m_moveCheckedRoot) return;
  m_moveCheckedRoot = root;
  CLocalMailStore(*this).FinishInterruptedMove();
}

std::unique_ptr<CMailboxList> CLocalMirrorServer::GetMailboxTree() {
  FinishInterruptedMoveOnce();
  return CLocalMailStore::ListFolderTree(m_folders.storeRoot.GetPath());
}

BOOL CLocalMirrorServer::MakeMailbox(const char* name) {
  return CLocalMailStore::MakeFolder(m_folders.storeRoot.GetPath(), name);
}

BOOL CLocalMirrorServer::DeleteMailbox(const char* name) {
  FinishInterruptedMoveOnce();
  m_serverCache.DeleteMailboxList(name);
  return CLocalMailStore::RemoveFolder(m_folders.storeRoot.GetPath(), name);
}

BOOL CLocalMirrorServer::ChangeMailboxName(const char* oldName, const char* newName) {
  FinishInterruptedMoveOnce();
  // A list saved under either name would show another mailbox's messages.
  m_serverCache.DeleteMailboxList(oldName);
  m_serverCache.DeleteMailboxList(newName);
  return CLocalMailStore::RenameFolder(m_folders.storeRoot.GetPath(), oldName, newName);
}

BOOL CLocalMirrorServer::EmptyMailbox(const char* name) {
  FinishInterruptedMoveOnce();
  m_serverCache.DeleteMailboxList(name);
  return CLocalMailStore::EmptyFolder(m_folders.storeRoot.GetPath(), name);
}

bool CLocalMirrorServer::IsCurrentMailbox(const char* name) const {
  return IsValidMailboxName(name) &&
         IsSamePath(CFolderLocation::Join(m_folders.storeRoot, name).GetPath(),
                    m_folders.current.GetPath());
}

std::unique_ptr<CMimeEntity> CLocalMirrorServer::GetMessage(const char* seqNo, const char* uid) {
  if (HasUid(uid)) {
    auto cached = std::make_unique<CMimeEntity>();
    cached->SetSequenceNumber(SeqNoOf(seqNo));
    // Names on disk ignore letter case; the copy must be of this very id.
    if (LoadMessageCache(*cached, m_serverCache.GetFolders().current.GetPath(), uid) &&
        GetMessageKey(*cached).Compare(uid) == 0) {
      m_serverCache.MarkReadInServerList(*cached);
      return cached;
    }
  }
  CLocalMailStore view(*this);
  std::unique_ptr<CMimeEntity> message = view.GetMessage(seqNo, uid);
  NoteWriteFailure(view.TakeWriteFailure());
  if (!message) return nullptr;
  if (HasUid(uid)) {
    if (GetMessageKey(*message).Compare(uid) != 0) return nullptr;
    if (!SaveMessageCache(*message, m_serverCache.GetFolders().root, GetCurrentMailboxLocation(),
                          uid, m_cacheMode, m_cacheParam)) {
      NoteWriteFailure(E_OPENMAILFILE);
    }
  }
  m_serverCache.MarkReadInServerList(*message);
  return message;
}

CString CLocalMirrorServer::KeyAt(const char* seqNo) const {
  CMessageList index;
  if (!index.Load(JoinPath(m_folders.current.GetPath(), CLocalMailStore::kIndexName))) return "";
  CMimeEntity* entry = index.GetAt(SeqNoOf(seqNo) - 1);
  return entry ? GetMessageKey(*entry) : CString();
}

void CLocalMirrorServer::RemoveCachedMessage(const char* key) {
  const CStoreFolders& cache = m_serverCache.GetFolders();
  DeleteMessageCache(cache.current.GetPath(), key, cache.root.GetPath());
}

// Before a message leaves or enters a mailbox: a saved list is the page's
// list until the next listing, and one kept past this point would name the
// message where it no longer is (or lack it where it now is), also when the
// process is killed halfway and the next request finishes the move.
void CLocalMirrorServer::ForgetSavedLists(const char* other) {
  m_serverCache.DeleteServerList();
  m_serverCache.DeleteMailboxList(other);
}

BOOL CLocalMirrorServer::DeleteMessage(const char* seqNo, const char* uid) {
  // Without a uid the server copy is still found by the message's key.
  CString key = HasUid(uid) ? CString(uid) : KeyAt(seqNo);
  if (!NoteDeparture(key)) return FALSE;
  ForgetSavedLists(CLocalMailStore::kTrashName);
  if (!CLocalMailStore(*this).DeleteMessage(seqNo, uid)) return FALSE;
  if (m_isInbox && !DeleteOnServerByKey(key)) return FALSE;
  RemoveCachedMessage(key);
  return TRUE;
}

BOOL CLocalMirrorServer::CopyMessage(const char* seqNo, const char* uid, const char* target,
                                     bool move) {
  CString key = HasUid(uid) ? CString(uid) : KeyAt(seqNo);
  if (move && !IsCurrentMailbox(target) && !NoteDeparture(key)) return FALSE;
  if (move) {
    ForgetSavedLists(target);
  } else {
    m_serverCache.DeleteMailboxList(target);
  }
  if (!CLocalMailStore(*this).CopyMessage(seqNo, uid, target, move)) return FALSE;
  // A move onto its own mailbox leaves the message where it was.
  if (move && !IsCurrentMailbox(target)) {
    if (m_isInbox) DeleteOnServerByKey(key);
    RemoveCachedMessage(key);
  }
  return TRUE;
}

void CLocalMirrorServer::SyncFolder(const char* path) {
  int fd = open(fsys::ToDiskPath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

bool CLocalMirrorServer::SyncFile(const char* path) {
  CFile file;
  return file.Open(path, CFile::kRead) && file.Flush();
}

void CLocalMirrorServer::BeginSaving() {
  m_savedNames.reset();
  m_unsynced.clear();
}

bool CLocalMirrorServer::MayBePresent(const CString& key) {
  if (!m_savedNames) {
    m_savedNames = std::make_unique<CFolderNames>();
    if (!m_savedNames->Read(m_folders.current.GetPath())) m_savedNames.reset();
  }
  return !m_savedNames || m_savedNames->Contains(MessageCacheFileName(key));
}

bool CLocalMirrorServer::SaveAndCheck(CMimeEntity& message, const CString& key) {
  const CString& folder = m_folders.current.GetPath();
  CString file;
  if (!MakeMessageCachePath(folder, key, file)) return false;
  // Names on disk ignore letter case: a file of another message whose id
  // differs only in case must not be overwritten. A file of this very id is
  // one an earlier listing saved but did not index. Without any such file
  // the new one takes the key's own name.
  const bool present = MayBePresent(key);
  if (present && FileExists(file)) {
    CMimeEntity existing;
    if (!LoadMessageCache(existing, folder, key) || GetMessageKey(existing).Compare(key) != 0) {
      return false;
    }
  }
  const fsys::LastName name = present ? fsys::LastName::kAnyCase : fsys::LastName::kAsGiven;
  CMimeEntity saved;
  if (m_serverCache.SaveToCache(message, key, name) && LoadMessageCache(saved, folder, key) &&
      GetMessageKey(saved).Compare(key) == 0) {
    if (m_savedNames) m_savedNames->Add(MessageCacheFileName(key));
    m_unsynced.push_back({key, file});
    return true;
  }
  NoteWriteFailure(E_OPENMAILFILE);
  return false;
}

// One pass over the file system writes many files' data and inodes in far
// fewer disk writes than a sync of each file.
bool CLocalMirrorServer::SyncFileSystem(const char* folder) {
  int fd = open(fsys::ToDiskPath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = syncfs(fd) == 0;
  close(fd);
  return synced;
}

std::vector<CString> CLocalMirrorServer::SyncSavedMessages(bool together) {
  std::vector<CString> failed;
  if (together && m_unsynced.size() > 1 && SyncFileSystem(m_folders.current.GetPath())) {
    m_unsynced.clear();
  }
  for (const SavedFile& saved : m_unsynced) {
    if (!SyncFile(saved.path)) failed.push_back(saved.key);
  }
  m_unsynced.clear();
  if (!failed.empty()) NoteWriteFailure(E_OPENMAILFILE);
  return failed;
}

std::unique_ptr<CMessageList> CLocalMirrorServer::GetLocalMessageList() {
  CLocalMailStore view(*this);
  std::unique_ptr<CMessageList> list = view.GetMessageList();
  NoteWriteFailure(view.TakeWriteFailure());
  return list;
}

void CLocalMirrorServer::SaveServerList(const CMessageList* list) {
  if (!m_serverCache.SaveServerList(list)) NoteWriteFailure(E_NOMAILBOX);
}

int CLocalMirrorServer::CountNewMessages() {
  if (!IsInbox()) return 0;
  std::vector<CString> keys;
  if (!ListServerIds(keys)) return 0;
  CMessageList known;
  if (!m_serverCache.LoadServerList(known)) return int(keys.size());
  const CMessageKeyIndex index(known, GetKeyMatch());
  int count = 0;
  for (const CString& key : keys) {
    if (!index.Find(key)) ++count;
  }
  return count;
}
