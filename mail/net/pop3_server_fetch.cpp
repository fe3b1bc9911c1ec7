// The POP3 client's single-message commands and the walks over the server's
// listing that find a message by its id.
#include <cstdlib>

#include "base/result_codes.h"
#include "mail/mime/mime_entity.h"
#include "mail/net/pop3_commands.h"
#include "mail/net/pop3_listing.h"
#include "mail/net/pop3_message_key.h"
#include "mail/net/pop3_server.h"
#include "mail/store/message_key.h"
#include "mail/store/message_list.h"
#include "platform/decimal.h"

namespace {

// The id a message's headers give when the server lists no unique ids: the
// id a local server named (kept as the key), else the Message-Id.
CString IdentityKey(const CMimeEntity& entity) {
  return MakePop3Key(GetMessageKey(entity));
}

}  // namespace

long CPop3Server::CountServerMessages() {
  CString line;
  if (!SendCommand(QN_POP3_STAT) || !ExpectOk(line)) return -1;
  return line.GetLength() > 4 ? long(decimal::ToInt64(line.c_str() + 4)) : 0;
}

bool CPop3Server::WithinCap(long long size) {
  if (size <= 0 || size_t(size) <= GetReader().GetMessageCap()) return true;
  NoteWriteFailure(E_MAILTOOLARGE);
  return false;
}

// The listing is no longer than the mailbox STAT announced: an endless one
// holds no more lines than that.
bool CPop3Server::ReadServerListing(std::vector<CString>& lines, bool& idMode) {
  const long count = CountServerMessages();
  if (count < 0) return false;
  idMode = SendCommand(QN_POP3_UIDL) && ExpectOk();
  if (!idMode && !(SendCommand(QN_POP3_LIST) && ExpectOk())) return false;
  return ReadListing(lines, count);
}

std::unique_ptr<CMimeEntity> CPop3Server::FetchHeaders(long number, int seqNo) {
  if (IsLocalServerMode()) {
    std::unique_ptr<CMimeEntity> entity = FetchLocalHeaders(number, seqNo);
    if (entity) return entity;
  }
  return FetchHeadersByTop(number, seqNo);
}

// Only headers that name their message serve: without a Message-Id the
// message cannot be told apart by its headers.
std::unique_ptr<CMimeEntity> CPop3Server::FetchHeadersByTop(long number, int seqNo) {
  if (!SendCommand(QN_POP3_TOP, number, 1) || !ExpectOk()) return nullptr;
  auto entity = std::make_unique<CMimeEntity>();
  entity->SetSequenceNumber(seqNo);
  if (!ReadMessageLines(*entity) || GetMessageId(*entity).IsEmpty()) return nullptr;
  return entity;
}

std::unique_ptr<CMimeEntity> CPop3Server::FetchMessage(long number, int seqNo) {
  if (!SendCommand(QN_POP3_RETR, number) || !ExpectOk()) return nullptr;
  auto entity = std::make_unique<CMimeEntity>();
  entity->SetSequenceNumber(seqNo);
  if (!ReadMessageLines(*entity)) return nullptr;
  return entity;
}

std::unique_ptr<CMimeEntity> CPop3Server::FetchIdentity(long number, int seqNo) {
  std::unique_ptr<CMimeEntity> entity = FetchHeaders(number, seqNo);
  return entity ? std::move(entity) : FetchMessage(number, seqNo);
}

bool CPop3Server::DeleteOnServer(long number) {
  return SendCommand(QN_POP3_DELE, number) && ExpectOk();
}

// A message that is no longer on the server counts as deleted.
bool CPop3Server::DeleteOnServerByKey(const char* uid) {
  std::vector<CString> lines;
  bool idMode = false;
  if (!uid || !*uid || !ReadServerListing(lines, idMode)) return false;
  CPop3ListingKeys listingKeys;
  for (const CString& line : lines) {
    long number = 0;
    CString rest;
    if (!SplitListingLine(line, number, rest)) continue;
    CString key;
    if (idMode) {
      key = listingKeys.Distinct(MakePop3Key(rest));
    } else {
      std::unique_ptr<CMimeEntity> entity = FetchIdentity(number, 0);
      if (!entity) {
        if (ReaderBroken()) return false;
        continue;
      }
      key = listingKeys.Distinct(IdentityKey(*entity));
    }
    if (key.Compare(uid) == 0) return DeleteOnServer(number);
  }
  return true;
}

bool CPop3Server::ListServerIds(std::vector<CString>& keys) {
  keys.clear();
  const long count = CountServerMessages();
  if (count < 0) return false;
  if (SendCommand(QN_POP3_UIDL) && ExpectOk()) {
    std::vector<CString> ids;
    if (!ReadIdListing(ids, count)) return false;
    CPop3ListingKeys listingKeys;
    for (const CString& id : ids) {
      if (!id.IsEmpty()) keys.push_back(listingKeys.Distinct(MakePop3Key(id)));
    }
    return !keys.empty();
  }
  CPop3ListingKeys listingKeys;
  for (long number = 1; number <= count && !ReaderBroken(); ++number) {
    std::unique_ptr<CMimeEntity> entity = FetchIdentity(number, 0);
    if (!entity) continue;
    CString key = listingKeys.Distinct(IdentityKey(*entity));
    if (!key.IsEmpty()) keys.push_back(key);
  }
  return !keys.empty();
}
