// The inbox listing of the POP2 client: the local inbox, topped up with the
// server's messages it does not hold yet. Each message is saved, read back
// and indexed before its ACKD lets the server forget it.
#include "base/file_utils.h"
#include "base/path_utils.h"
#include "base/result_codes.h"
#include "mail/mime/mime_entity.h"
#include "mail/net/pop2_server.h"
#include "mail/store/local_mail_store.h"
#include "mail/store/message_cache.h"
#include "mail/store/message_key.h"
#include "mail/store/message_list.h"
#include "platform/file.h"
#include "platform/file_system.h"

std::unique_ptr<CMessageList> CPop2Server::GetMessageList() {
  m_serverCache.DeleteServerList();
  std::unique_ptr<CMessageList> list = GetLocalMessageList();
  if (m_isInbox) {
    if (!list) list = std::make_unique<CMessageList>();
    BeginSaving();
    FetchNewMessages(*list);
  }
  if (list && list->GetCount() == 0) list.reset();
  SaveServerList(list.get());
  return list;
}

bool CPop2Server::FetchNewMessages(CMessageList& list) {
  int seqNo = list.GetCount() + 1;
  bool added = false;
  for (long number = 1; number <= m_messageCount; ++number) {
    std::unique_ptr<CMimeEntity> message;
    const Fetch fetched = FetchMessage(number, seqNo, message);
    if (fetched == Fetch::kBroken) break;
    if (fetched == Fetch::kSkipped) continue;
    // A message already here stays on the server: another message may carry
    // the same Message-Id.
    bool taken = false;
    if (!list.FindByMessageId(message->GetKey(), GetKeyMatch())) {
      taken = TakeInMessage(list, std::move(message), seqNo);
    }
    if (taken) {
      added = true;
      ++seqNo;
    }
    if (!Acknowledge(taken && !m_keepOnServer)) break;
  }
  return added;
}

bool CPop2Server::TakeInMessage(CMessageList& list, std::unique_ptr<CMimeEntity> message,
                                int seqNo) {
  const CString key = message->GetKey();
  // Each message reaches the disk before its acknowledgement.
  if (!SaveAndCheck(*message, key) || !SyncSavedMessages().empty()) return false;
  message->SetSequenceNumber(seqNo);
  list.Append(std::move(message));
  if (SaveInboxIndex(list)) return true;
  NoteWriteFailure(E_NOMAILBOX);
  list.RemoveByMessageId(key, KeyMatch::kExact);
  return false;
}

bool CPop2Server::SaveInboxIndex(const CMessageList& list) {
  const CString& folder = m_folders.current.GetPath();
  CString index = JoinPath(folder, CLocalMailStore::kIndexName);
  if (!list.Save(index, m_cacheMode, m_cacheParam) || !SyncFile(index)) return false;
  SyncFolder(folder);
  return true;
}
