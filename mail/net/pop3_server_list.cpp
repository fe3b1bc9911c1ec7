// The inbox listing of the POP3 client: the local inbox, topped up with the
// messages the server has and the inbox lacks.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/file_utils.h"
#include "base/path_utils.h"
#include "base/result_codes.h"
#include "mail/mime/mime_entity.h"
#include "mail/net/pop3_listing.h"
#include "mail/net/pop3_message_key.h"
#include "mail/net/pop3_server.h"
#include "mail/store/local_mail_store.h"
#include "mail/store/message_cache.h"
#include "mail/store/message_key.h"
#include "mail/store/message_key_index.h"
#include "mail/store/message_list.h"
#include "platform/confined_path.h"
#include "platform/decimal.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace {

std::unique_ptr<CMessageList> EmptyIfNone(std::unique_ptr<CMessageList> list) {
  return list ? std::move(list) : std::make_unique<CMessageList>();
}

}  // namespace

std::unique_ptr<CMessageList> CPop3Server::GetMessageList() {
  m_serverCache.DeleteServerList();
  std::unique_ptr<CMessageList> list = GetLocalMessageList();
  if (m_isInbox) {
    list = EmptyIfNone(std::move(list));
    m_pendingDeletes.clear();
    BeginSaving();
    bool changed = false;
    if (IsLocalServerMode()) {
      changed = FetchLocalServer(*list);
      if (!changed) list = EmptyIfNone(GetLocalMessageList());
    }
    if (!changed) changed = FetchNewMessages(*list);
    if (changed) {
      SyncTakenMessages(*list);
      // Until the index lists them, the server's copies are the only ones.
      if (SaveInboxIndex(*list)) {
        DeletePendingOnServer();
      } else {
        NoteWriteFailure(E_NOMAILBOX);
      }
    }
    m_pendingDeletes.clear();
  }
  if (list && list->GetCount() == 0) list.reset();
  SaveServerList(list.get());
  return list;
}

bool CPop3Server::FetchNewMessages(CMessageList& list) {
  std::vector<CString> lines;
  bool idMode = false;
  if (!ReadServerListing(lines, idMode)) return false;
  int seqNo = list.GetCount() + 1;
  bool added = false;
  const std::vector<CString> departed = LoadDepartures();
  CMessageKeyIndex known(list, KeyMatch::kExact);
  CPop3ListingKeys listingKeys;
  std::vector<CString> stillOnServer;
  std::vector<WantedMessage> wanted;
  bool seenAll = true;
  for (const CString& line : lines) {
    long number = 0;
    CString rest;
    if (!SplitListingLine(line, number, rest)) continue;
    std::unique_ptr<CMimeEntity> header;
    CString key;
    if (idMode) {
      // The id is known before anything is fetched.
      key = listingKeys.Distinct(MakePop3Key(rest));
    } else {
      if (!WithinCap(decimal::ToInt64(rest))) {
        seenAll = false;
        continue;
      }
      header = FetchIdentity(number, seqNo);
      if (!header) {
        seenAll = false;
        continue;
      }
      header->SetSize(int(decimal::ToInt64(rest)));
      key = listingKeys.Distinct(MakePop3Key(GetMessageKey(*header)));
    }
    if (key.IsEmpty()) continue;
    if (known.Find(key)) {
      DeleteKeptOnServer(number, key);
      continue;
    }
    // It left the inbox, but its deletion here never took effect.
    if (IsDeparted(departed, key)) {
      DeleteOnServer(number);
      stillOnServer.push_back(key);
      continue;
    }
    if (idMode) {
      // Fetched together once the listing is walked; a later line of the
      // same key is a message of its own (Distinct), never this one.
      wanted.push_back({number, key, 0});
      continue;
    }
    if (TakeInMessage(list, std::move(header), number, key, seqNo)) {
      known.Add(list.GetAt(list.GetCount() - 1));
      added = true;
      ++seqNo;
    }
  }
  if (!wanted.empty() && TakeInWanted(list, wanted, long(lines.size()), seqNo)) added = true;
  // The notes of messages the server no longer has, or the inbox holds
  // again, are done with.
  if (seenAll && stillOnServer.size() != departed.size()) SaveDepartures(stillOnServer);
  return added;
}

bool CPop3Server::TakeInMessage(CMessageList& list, std::unique_ptr<CMimeEntity> header,
                                long number, const CString& key, int seqNo) {
  std::unique_ptr<CMimeEntity> message = FetchMessage(number, seqNo);
  if (!message) return false;
  return KeepFetched(list, std::move(message), std::move(header), number, key, seqNo);
}

bool CPop3Server::KeepFetched(CMessageList& list, std::unique_ptr<CMimeEntity> message,
                              std::unique_ptr<CMimeEntity> header, long number, const CString& key,
                              int seqNo) {
  message->SetSize(header->GetSize());
  message->SetKey(key);
  if (!SaveAndCheck(*message, key)) return false;
  message.reset();
  header->SetSequenceNumber(seqNo);
  header->SetKey(key);
  list.Append(std::move(header));
  if (!m_keepOnServer) m_pendingDeletes.push_back({number, key});
  return true;
}

void CPop3Server::SyncTakenMessages(CMessageList& list) {
  // A message deleted on the server next has its own file forced to the
  // disk; kept ones are forced in one pass.
  const std::vector<CString> failed = SyncSavedMessages(m_keepOnServer);
  if (failed.empty()) return;
  for (const CString& key : failed) {
    list.RemoveByMessageId(key, KeyMatch::kExact);
    m_pendingDeletes.erase(std::remove_if(m_pendingDeletes.begin(), m_pendingDeletes.end(),
                                          [&](const PendingDelete& d) { return d.key == key; }),
                           m_pendingDeletes.end());
  }
  for (int i = 0; i < list.GetCount(); ++i) list.GetAt(i)->SetSequenceNumber(i + 1);
}

bool CPop3Server::SaveInboxIndex(const CMessageList& list) {
  const CString& folder = m_folders.current.GetPath();
  CString index = JoinPath(folder, CLocalMailStore::kIndexName);
  if (list.GetCount() > 0) {
    if (!list.Save(index, m_cacheMode, m_cacheParam) || !SyncFile(index)) return false;
    SyncFolder(folder);
    return true;
  }
  if (FileExists(index) && IsPathInside(index, m_folders.storeRoot.GetPath())) {
    fsys::RemoveFile(index);
  }
  return true;
}

// A message kept here that is still on the server: its deletion did not
// reach the server before.
void CPop3Server::DeleteKeptOnServer(long number, const CString& key) {
  CString file;
  if (!m_keepOnServer && MakeMessageCachePath(m_folders.current.GetPath(), key, file) &&
      FileExists(file) && SyncFile(file)) {
    DeleteOnServer(number);
  }
}

void CPop3Server::DeletePendingOnServer() {
  for (const PendingDelete& pending : m_pendingDeletes) DeleteOnServer(pending.number);
}
