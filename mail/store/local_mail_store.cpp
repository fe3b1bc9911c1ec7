/*
 * Carries out the local store's mailbox and message operations against folders on disk. Opening,
 * listing, deleting, renaming and emptying mailboxes first call FinishInterruptedMove, so a
 * cut-off move is settled before any folder is read. A message lookup loads the current mailbox's
 * index, rebuilding it from the message files when loading fails, and resolves a sequence number
 * and an optional uid to a message key. The operation then acts on the message file and the index,
 * saving the index after each change. Listing also takes in both spool files.
 */
#include "mail/store/local_mail_store.h"

#include <climits>
#include <vector>

#include "base/file_utils.h"
#include "base/path_utils.h"
#include "base/result_codes.h"
#include "mail/mime/mime_entity.h"
#include "mail/store/mailbox_name.h"
#include "mail/store/message_cache.h"
#include "mail/store/message_list.h"
#include "platform/confined_path.h"
#include "platform/decimal.h"
#include "platform/file_system.h"

namespace {

const char kSpool[] = ".__mail__.";
const char kSpoolWork[] = ".__mail__.imp";
const char kSpoolBackup[] = ".__mail__.bak";
const char kAddSpool[] = ".__mail__.add";
const char kAddSpoolWork[] = ".__mail__.add.imp";
const char kAddSpoolBackup[] = ".__mail__.add.bak";

// A sequence number: decimal digits only, from 1 up to the largest int; else 0.
int ParseSeqNo(const char* text) {
  int64_t n = 0;
  return decimal::Parse(text, decimal::DigitsOnly(0, INT_MAX), &n) ? int(n) : 0;
}

}  // namespace

int CLocalMailStore::OpenMailbox(const char* name) {
  // Cleared so that SetIndexPath computes the path again for the newly opened mailbox.
  m_indexPath.Empty();
  FinishInterruptedMove();
  return CMailStore::OpenMailbox(name);
}

std::unique_ptr<CMailboxList> CLocalMailStore::GetMailboxTree() {
  FinishInterruptedMove();
  return ListFolderTree(m_folders.storeRoot.GetPath());
}

BOOL CLocalMailStore::MakeMailbox(const char* name) {
  return MakeFolder(m_folders.storeRoot.GetPath(), name);
}

BOOL CLocalMailStore::DeleteMailbox(const char* name) {
  FinishInterruptedMove();
  return RemoveFolder(m_folders.storeRoot.GetPath(), name);
}

BOOL CLocalMailStore::ChangeMailboxName(const char* oldName, const char* newName) {
  FinishInterruptedMove();
  return RenameFolder(m_folders.storeRoot.GetPath(), oldName, newName);
}

BOOL CLocalMailStore::EmptyMailbox(const char* name) {
  FinishInterruptedMove();
  return EmptyFolder(m_folders.storeRoot.GetPath(), name);
}

void CLocalMailStore::SetIndexPath() {
  if (m_indexPath.IsEmpty()) m_indexPath = JoinPath(m_folders.current.GetPath(), kIndexName);
}

bool CLocalMailStore::SaveIndex(const CMessageList& list) {
  if (list.Save(m_indexPath, m_cacheMode, m_cacheParam)) return true;
  NoteWriteFailure(E_NOMAILBOX);
  return false;
}

bool CLocalMailStore::SaveMessageFile(CMimeEntity& message, const CString& key) {
  if (SaveMessageCache(message, m_folders.root, GetCurrentMailboxLocation(), key, m_cacheMode,
                       m_cacheParam)) {
    return true;
  }
  NoteWriteFailure(E_OPENMAILFILE);
  return false;
}

bool CLocalMailStore::LoadOrRebuildIndex(const CString& folder, CMessageList& list) {
  // A loaded index returns false at once; only a failed load scans the folder.
  if (list.Load(JoinPath(folder, kIndexName))) return false;
  std::vector<fsys::DirEntry> files;
  fsys::FindFiles(JoinPath(folder, "*.mbc"), files);
  for (const fsys::DirEntry& file : files) {
    if (!file.IsFile()) continue;
    CString base = file.name.Left(file.name.GetLength() - 4);
    auto message = std::make_unique<CMimeEntity>();
    // Numbers follow the order in which files are found; a file that fails to load is skipped and
    // takes no number.
    message->SetSequenceNumber(list.GetCount() + 1);
    if (!LoadMessageCache(*message, folder, base, CacheLines::kAllLines)) continue;
    // The file's name is what finds the message again.
    if (GetMessageKey(*message) != base) message->SetKey(base);
    list.Append(std::move(message));
  }
  return true;
}

std::unique_ptr<CMessageList> CLocalMailStore::GetMessageList() {
  if (m_folders.current.GetPath().IsEmpty()) return nullptr;
  auto list = std::make_unique<CMessageList>();
  SetIndexPath();
  // Checked before the spool imports, which may save an index of their own.
  const bool indexExisted = FileExists(m_indexPath);
  const bool rebuilt = LoadOrRebuildIndex(m_folders.current.GetPath(), *list);
  ImportSpool(kSpool, kSpoolWork, kSpoolBackup, *list);
  ImportSpool(kAddSpool, kAddSpoolWork, kAddSpoolBackup, *list);
  // A rebuilt index is kept; an empty folder gets none.
  if (rebuilt && (indexExisted || list->GetCount() > 0)) SaveIndex(*list);
  return list;
}

bool CLocalMailStore::FindInIndex(CMessageList& list, const char* seqNo, const char* uid,
                                  CString& key) {
  if (m_folders.current.GetPath().IsEmpty()) return false;
  SetIndexPath();
  // The index is reloaded on each lookup, so the sequence number refers to the list as saved on
  // disk.
  LoadOrRebuildIndex(m_folders.current.GetPath(), list);
  const int n = ParseSeqNo(seqNo);
  CMimeEntity* entry = list.GetAt(n - 1);
  // An unparsable number (0) or one past the end gives no entry and fails the lookup.
  if (n < 1 || !entry) return false;
  key = GetMessageKey(*entry);
  if (!IsValidMessageKey(key)) return false;
  // An absent or empty uid skips the check; otherwise the key must match it under the store's key
  // matching.
  return !uid || !*uid || KeysEqual(uid, key, m_keyMatch);
}

std::unique_ptr<CMimeEntity> CLocalMailStore::GetMessage(const char* seqNo, const char* uid) {
  CMessageList index;
  CString key;
  if (!FindInIndex(index, seqNo, uid, key)) return nullptr;
  auto message = std::make_unique<CMimeEntity>();
  message->SetSequenceNumber(ParseSeqNo(seqNo));
  if (!LoadMessageCache(*message, m_folders.current.GetPath(), key)) return nullptr;
  MarkRead(*message, key, index);
  return message;
}

// The first read marks the message and its index entry read.
void CLocalMailStore::MarkRead(CMimeEntity& message, const CString& key, CMessageList& index) {
  // The message file and the index entry are checked separately, so either one is brought up to
  // date when only the other had been saved.
  if (message.GetReadStatus() == 0) {
    message.SetReadState(1);
    SaveMessageFile(message, key);
  }
  CMimeEntity* entry = index.FindByMessageId(key, m_keyMatch);
  if (entry && entry->GetReadStatus() == 0) {
    entry->SetReadState(1);
    SaveIndex(index);
  }
}

BOOL CLocalMailStore::DeleteMessage(const char* seqNo, const char* uid) {
  CMessageList list;
  CString key;
  if (!FindInIndex(list, seqNo, uid, key)) return FALSE;
  // Outside the trash mailbox (compared without regard to case), a delete moves the message to
  // trash; inside trash, it removes the message for good.
  if (m_currentMailbox.CompareNoCase(kTrashName) != 0) return MoveToMailbox(list, key, kTrashName);
  return RemoveFromMailbox(list, key);
}

BOOL CLocalMailStore::CopyMessage(const char* seqNo, const char* uid, const char* target,
                                  bool move) {
  CMessageList list;
  CString key;
  if (!FindInIndex(list, seqNo, uid, key)) return FALSE;
  // Into its own mailbox there is nothing to copy, and a move must not
  // remove the only copy.
  CString targetPath;
  if (IsValidMailboxName(target)) {
    targetPath = CFolderLocation::Join(m_folders.storeRoot, target).GetPath();
    // Comparing resolved paths also catches another spelling of the current mailbox's name.
    if (IsSamePath(targetPath, m_folders.current.GetPath())) return TRUE;
  }
  return move ? MoveToMailbox(list, key, target) : CopyToMailbox(list, key, target);
}

// true only once the target holds the message file and lists it.
bool CLocalMailStore::CopyToMailbox(CMessageList& list, const CString& key, const char* target) {
  if (!list.FindByMessageId(key, m_keyMatch)) return false;
  CFolderLocation folder;
  if (ResolveMailboxFolder(m_folders.storeRoot, target, fsys::Visibility::kPrivate, folder) != 0 ||
      IsSamePath(folder.GetPath(), m_folders.current.GetPath())) {
    return false;
  }
  CMessageList targetList;
  LoadOrRebuildIndex(folder.GetPath(), targetList);
  CString targetFile;
  MakeMessageCachePath(folder.GetPath(), key, targetFile);
  const bool listed = targetList.FindByMessageId(key, m_keyMatch) != nullptr;
  // Listed with its file present means an earlier copy finished, so a repeated copy succeeds
  // without writing; FinishInterruptedMove relies on this when it redoes a move.
  if (listed && FileExists(targetFile)) return true;
  auto message = std::make_unique<CMimeEntity>();
  if (!LoadMessageCache(*message, m_folders.current.GetPath(), key)) return false;
  if (!SaveMessageCache(*message, m_folders.root, GetMailboxLocation(target), key, m_cacheMode,
                        m_cacheParam)) {
    return false;
  }
  // For a message already listed, only the file is restored, so its entry is appended once.
  if (!listed) {
    message->SetSequenceNumber(targetList.GetCount() + 1);
    targetList.Append(std::move(message));
  }
  return targetList.Save(JoinPath(folder.GetPath(), kIndexName), m_cacheMode, m_cacheParam);
}

bool CLocalMailStore::RemoveFromMailbox(CMessageList& list, const CString& key) {
  // The entry leaves the in-memory list first; a later failure returns false with the index on
  // disk unchanged.
  if (!list.RemoveByMessageId(key, m_keyMatch)) return false;
  CString file;
  if (!MakeMessageCachePath(m_folders.current.GetPath(), key, file)) return false;
  if (FileExists(file)) {
    if (!IsPathInside(file, m_folders.storeRoot.GetPath())) return false;
    // A removal that reports failure still counts when the file is gone afterwards.
    if (!fsys::RemoveFile(file) && FileExists(file)) return false;
  }
  return SaveIndex(list);
}
