// The cache operations of a server store: messages saved as cache files in
// the selected mailbox's folder, and the server's message list kept in the
// cache folder of that mailbox.
#include "base/file_utils.h"
#include "mail/mime/mime_entity.h"
#include "mail/net/mail_server.h"
#include "mail/store/message_cache.h"
#include "mail/store/message_key.h"
#include "mail/store/message_list.h"
#include "platform/confined_path.h"
#include "platform/file_system.h"

bool CMailServer::SaveToCache(CMimeEntity& entity, const char* uid) {
  return SaveMessageCache(entity, folders_.root, GetCurrentMailboxLocation(), uid, cacheMode_,
                          cacheParam_);
}

bool CMailServer::SaveServerList(const CMessageList* list) {
  if (!list) {
    DeleteServerList();
    return true;
  }
  if (serverListPath_.IsEmpty()) return false;
  return list->Save(serverListPath_, cacheMode_, cacheParam_);
}

// Nothing outside the user's cache folder is ever removed.
void CMailServer::DeleteServerList() {
  if (serverListPath_.IsEmpty() || cacheFolders_.root.GetPath().IsEmpty()) return;
  if (!IsPathInside(serverListPath_, cacheFolders_.root.GetPath())) return;
  if (fsys::IsFile(serverListPath_)) fsys::RemoveFile(serverListPath_);
}

void CMailServer::MarkReadInServerList(CMimeEntity& entity) {
  CMessageList list;
  if (serverListPath_.IsEmpty() || !list.Load(serverListPath_)) return;
  CMimeEntity* entry = list.FindByMessageId(GetMessageKey(entity), keyMatch_);
  if (!entry || entry->GetReadStatus() == 1) return;
  entry->SetReadState(1);
  list.Save(serverListPath_, cacheMode_, cacheParam_);
}
