// Single messages of the POP2 client: shown from the cache folder or the
// local mailbox, deleted and moved locally and, for the inbox, on the server.
#include <cstdlib>

#include "base/path_utils.h"
#include "mail/mime/mime_entity.h"
#include "mail/net/pop2_server.h"
#include "mail/store/local_mail_store.h"
#include "mail/store/mailbox_name.h"
#include "mail/store/message_cache.h"
#include "mail/store/message_key.h"
#include "mail/store/message_list.h"
#include "platform/confined_path.h"
#include "platform/decimal.h"

namespace {

int SeqNoOf(const char* text) {
  return text ? int(decimal::ToInt64(text)) : 0;
}

bool HasUid(const char* uid) {
  return uid && *uid;
}

}  // namespace

bool CPop2Server::IsCurrentMailbox(const char* name) const {
  return IsValidMailboxName(name) &&
         IsSamePath(CFolderLocation::Join(m_folders.storeRoot, name).GetPath(),
                    m_folders.current.GetPath());
}

std::unique_ptr<CMimeEntity> CPop2Server::GetMessage(const char* seqNo, const char* uid) {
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
  std::unique_ptr<CMimeEntity> message = CLocalMailStore(*this).GetMessage(seqNo, uid);
  if (!message) return nullptr;
  if (HasUid(uid)) {
    if (GetMessageKey(*message).Compare(uid) != 0) return nullptr;
    SaveMessageCache(*message, m_serverCache.GetFolders().root, GetCurrentMailboxLocation(), uid,
                     m_cacheMode, m_cacheParam);
  }
  m_serverCache.MarkReadInServerList(*message);
  return message;
}

CString CPop2Server::KeyAt(const char* seqNo) const {
  CMessageList index;
  if (!index.Load(JoinPath(m_folders.current.GetPath(), CLocalMailStore::kIndexName))) return "";
  CMimeEntity* entry = index.GetAt(SeqNoOf(seqNo) - 1);
  return entry ? GetMessageKey(*entry) : CString();
}

void CPop2Server::RemoveCachedMessage(const char* key) {
  const CStoreFolders& cache = m_serverCache.GetFolders();
  DeleteMessageCache(cache.current.GetPath(), key, cache.root.GetPath());
  m_serverCache.DeleteServerList();
}

BOOL CPop2Server::DeleteMessage(const char* seqNo, const char* uid) {
  // Without a uid the server copy is still found by the message's key.
  CString key = HasUid(uid) ? CString(uid) : KeyAt(seqNo);
  if (!CLocalMailStore(*this).DeleteMessage(seqNo, uid)) return FALSE;
  if (m_isInbox && !DeleteOnServer(key)) return FALSE;
  RemoveCachedMessage(key);
  return TRUE;
}

BOOL CPop2Server::CopyMessage(const char* seqNo, const char* uid, const char* target, bool move) {
  CString key = HasUid(uid) ? CString(uid) : KeyAt(seqNo);
  if (!CLocalMailStore(*this).CopyMessage(seqNo, uid, target, move)) return FALSE;
  // A move onto its own mailbox leaves the message where it was.
  if (move && !IsCurrentMailbox(target)) {
    if (m_isInbox) DeleteOnServer(key);
    RemoveCachedMessage(key);
  }
  return TRUE;
}
