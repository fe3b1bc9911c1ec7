// The IMAP4 client's messages: one message (from the cache when it was
// shown before), deletion to the trash, copies and the new-mail count.
#include <cstring>

#include "base/result_codes.h"
#include "mail/mime/mime_entity.h"
#include "mail/net/imap4_command.h"
#include "mail/net/imap4_commands.h"
#include "mail/net/imap4_fetch_items.h"
#include "mail/net/imap4_list_mark.h"
#include "mail/net/imap4_reply.h"
#include "mail/net/imap4_server.h"
#include "mail/net/protocol_argument.h"
#include "mail/store/message_cache.h"
#include "mail/store/message_key.h"
#include "mail/store/message_list.h"
#include "platform/decimal.h"

namespace {

int SeqNoOf(const char* text) {
  int64_t value = 0;
  return text && decimal::Parse(text, decimal::DigitsOnly(0, INT32_MAX), &value) ? int(value) : 0;
}

}  // namespace

std::unique_ptr<CMimeEntity> CImap4Server::LoadCachedMessage(const char* uid, int seqNo) {
  auto cached = std::make_unique<CMimeEntity>();
  cached->SetSequenceNumber(seqNo);
  // Names on disk ignore letter case; the copy must be of this very UID.
  if (!LoadMessageCache(*cached, m_serverCache.GetFolders().current.GetPath(), uid) ||
      GetMessageKey(*cached).Compare(uid) != 0) {
    return nullptr;
  }
  return cached;
}

void CImap4Server::SaveMessage(CMimeEntity& message, const char* uid) {
  if (!SaveMessageCache(message, m_serverCache.GetFolders().root,
                        m_serverCache.GetMailboxLocation(m_currentMailbox), uid, m_cacheMode,
                        m_cacheParam)) {
    NoteWriteFailure(E_OPENMAILFILE);
  }
}

// The server marks the message read as it sends it. Fetched by its
// sequence number the message has the UID the server gave as its key.
std::unique_ptr<CMimeEntity> CImap4Server::FetchMessage(const char* seqNo, const char* uid) {
  const bool byUid = uid && *uid;
  CImap4Command command(NextTag(), byUid ? imap4::kUidFetch : imap4::kFetch);
  command.Atom(byUid ? uid : seqNo).Atom(byUid ? imap4::kMessageItem : imap4::kMessageAndUidItems);
  std::unique_ptr<CMimeEntity> message;
  bool ok = Run(command, [&](const CImap4Response& r) {
    const CImap4Items* items = FetchItems(r);
    const CImap4Item* text = items ? FetchValue(*items, imap4::kMessageItem) : nullptr;
    if (message || !text || !text->IsText()) return;
    const int64_t fetchedUid = NumberOf(FetchValue(*items, "UID"));
    if (byUid && fetchedUid != int64_t(decimal::ToInt64(uid))) return;
    message = std::make_unique<CMimeEntity>();
    FeedMessageBytes(text->text, *message);
    message->SetSize(text->text.size() > INT32_MAX ? INT32_MAX : int(text->text.size()));
    if (fetchedUid > 0) message->SetKey(std::to_string(fetchedUid));
  });
  if (!ok || !message) return nullptr;
  message->SetSequenceNumber(SeqNoOf(seqNo));
  if (byUid) message->SetKey(uid);
  return message;
}

std::unique_ptr<CMimeEntity> CImap4Server::GetMessage(const char* seqNo, const char* uid) {
  const bool byUid = uid && *uid;
  if (byUid ? !IsMessageNumber(uid) : !IsMessageNumber(seqNo)) return nullptr;
  std::unique_ptr<CMimeEntity> message;
  if (byUid) message = LoadCachedMessage(uid, SeqNoOf(seqNo));
  if (!message && !m_selected) return nullptr;
  if (!message && byUid && IsLocalMode()) {
    message = ReadXfilenameMessage(uid, SeqNoOf(seqNo));
    if (message && StoreFlags(uid, '+', imap4::kSeen)) SaveMessage(*message, uid);
  }
  if (!message) {
    message = FetchMessage(seqNo, uid);
    // Only the cache gives the attachments their files.
    if (message && !message->GetKey().IsEmpty()) SaveMessage(*message, message->GetKey());
  }
  if (message) m_serverCache.MarkReadInServerList(*message);
  return message;
}

bool CImap4Server::StoreFlags(const char* uid, char sign, const char* flag) {
  if (!IsMessageNumber(uid)) return false;
  std::string change = std::string(1, sign) + "FLAGS.SILENT (" + flag + ")";
  return Run(CImap4Command(NextTag(), imap4::kUidStore).Atom(uid).Atom(change.c_str()));
}

// Only the flagged message goes where the server can say which (UIDPLUS); a
// plain EXPUNGE also removes what other clients flagged.
bool CImap4Server::Expunge(const char* uid) {
  if (HasCapability(imap4::kUidPlus)) {
    return IsMessageNumber(uid) && Run(CImap4Command(NextTag(), imap4::kUidExpunge).Atom(uid));
  }
  return Run(CImap4Command(NextTag(), imap4::kExpunge));
}

BOOL CImap4Server::RemoveMessage(const char* uid) {
  if (!m_selected || !StoreFlags(uid, '+', imap4::kDeleted) || !Expunge(uid)) return FALSE;
  const CStoreFolders& cache = m_serverCache.GetFolders();
  DeleteMessageCache(cache.current.GetPath(), uid, cache.root.GetPath());
  m_serverCache.DeleteServerList();
  return TRUE;
}

bool CImap4Server::CopyToMailbox(const char* uid, const char* target) {
  CString wire;
  if (!m_selected || !EncodeName(target, wire)) return false;
  MakeMailbox(target);  // refused when it exists already
  return Run(CImap4Command(NextTag(), imap4::kUidCopy).Atom(uid).String(wire));
}

BOOL CImap4Server::CopyMessage(const char* seqNo, const char* uid, const char* target, bool move) {
  if (!IsMessageNumber(uid)) return FALSE;
  // The target's saved list is its page's list until the next listing: one
  // kept past the copy would lack the message there.
  m_serverCache.DeleteMailboxList(target);
  if (!CopyToMailbox(uid, target)) return FALSE;
  return move ? RemoveMessage(uid) : TRUE;
}

BOOL CImap4Server::DeleteMessage(const char* seqNo, const char* uid) {
  if (!IsMessageNumber(uid)) return FALSE;
  if (m_currentMailbox.CompareNoCase(imap4::kTrash) == 0) return RemoveMessage(uid);
  return CopyMessage(seqNo, uid, imap4::kTrash, true);
}

// "n:*" names at least the last message even when its UID is below n, so
// only UIDs above the last one seen count.
int CImap4Server::CountNewMessages() {
  if (!m_selected || m_exists == 0) return 0;
  CMessageList known;
  int64_t last = 0;
  CImap4ListMark mark;
  if (m_serverCache.LoadServerList(known) && ParseListMark(known.GetListText(), mark)) {
    last = mark.lastUid;
  }
  const std::string start = std::to_string(last + 1) + ":*";
  int count = 0;
  bool ok = Run(CImap4Command(NextTag(), imap4::kUidFetch).Atom(start.c_str()).Atom("UID"),
                [&](const CImap4Response& r) {
                  const CImap4Items* items = FetchItems(r);
                  if (items && NumberOf(FetchValue(*items, "UID")) > last) ++count;
                });
  return ok ? count : 0;
}
