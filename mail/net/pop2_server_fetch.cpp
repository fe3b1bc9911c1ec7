// The POP2 client's walks over the server's messages: READ, RETR and the
// acknowledgement of each, for counting and for deleting one message.
#include "base/md5.h"
#include "base/result_codes.h"
#include "mail/mime/mime_entity.h"
#include "mail/net/pop2_commands.h"
#include "mail/net/pop2_server.h"
#include "mail/net/pop3_message_key.h"
#include "mail/store/message_key.h"
#include "mail/store/message_list.h"
#include "platform/decimal.h"

namespace {

// The message's Message-Id, or for a message without one a name made of the
// digest of its bytes, so that it is recognised again on the next listing;
// either way made safe to name the message's file.
CString MessageKeyOf(const CMimeEntity& message, const std::string& bytes) {
  // An empty Message-Id falls back to "pop2-" plus an MD5 of the raw bytes, so the same bytes get
  // the same key on every listing. The 33 chars hold the 32 hex digits and a terminator.
  CString id = GetMessageKey(message);
  if (id.IsEmpty()) {
    char digest[33];
    id = CString("pop2-") + Md5Hex(digest, bytes.data(), bytes.size());
  }
  return MakePop3Key(id);
}

// Splits at each LF and drops one CR just before it. A last line without an LF is still fed, and a
// final LF adds no empty line. For example, "a\r\nb\n" feeds "a" and then "b".
void FeedLines(CMimeEntity& entity, const std::string& bytes) {
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    const size_t next = end == std::string::npos ? bytes.size() : end + 1;
    if (end == std::string::npos) end = bytes.size();
    if (end > start && bytes[end - 1] == '\r') --end;
    entity.FeedLine(bytes.data() + start, end - start);
    start = next;
  }
  entity.FinishParse();
}

}  // namespace

// message is reset first, so it is non-null only for kFetched. kSkipped leaves the dialogue usable
// for the next READ, while kBroken tells the caller to stop its walk.
CPop2Server::Fetch CPop2Server::FetchMessage(long number, int seqNo,
                                             std::unique_ptr<CMimeEntity>& message) {
  message.reset();
  CString line;
  if (!SendCommand(QN_POP2_READ, number)) return Fetch::kBroken;
  if (!ReadReplyChar(pop2::kSize, line)) {
    // A reply read intact that does not start with '=' only refuses this number. A failed read
    // breaks the walk.
    return GetReader().GetLastStatus() == net::IoStatus::kOk ? Fetch::kSkipped : Fetch::kBroken;
  }
  const int64_t size = decimal::ToInt64(line.c_str() + 1);
  // A size of 0 or below sends no RETR.
  if (size <= 0) return Fetch::kSkipped;
  // A message above the reader's cap gets READ but no RETR, and is noted as E_MAILTOOLARGE.
  if (uint64_t(size) > GetReader().GetMessageCap()) {
    NoteWriteFailure(E_MAILTOOLARGE);
    return Fetch::kSkipped;
  }
  if (!SendCommand(QN_POP2_RETR)) return Fetch::kBroken;
  auto entity = std::make_unique<CMimeEntity>();
  entity->SetSequenceNumber(seqNo);
  std::string bytes;
  // Exactly size bytes are read, so the next line read is the reply to the acknowledgement.
  if (!ReadMessageBytes(long(size), *entity, bytes)) return Fetch::kBroken;
  entity->SetSize(int(size));
  entity->SetKey(MessageKeyOf(*entity, bytes));
  message = std::move(entity);
  return Fetch::kFetched;
}

bool CPop2Server::ReadMessageBytes(long size, CMimeEntity& entity, std::string& bytes) {
  if (size <= 0 || !GetReader().ReadBytes(bytes, size_t(size))) return false;
  FeedLines(entity, bytes);
  return true;
}

bool CPop2Server::Acknowledge(bool remove) {
  return SendCommand(remove ? QN_POP2_ACKD : QN_POP2_ACKS) && ExpectReplyChar(pop2::kSize);
}

// Each fetched message is answered with ACKS, so listing never removes one. A broken fetch or
// acknowledgement ends the walk with the keys gathered so far.
bool CPop2Server::ListServerIds(std::vector<CString>& keys) {
  keys.clear();
  for (long number = 1; number <= m_messageCount; ++number) {
    std::unique_ptr<CMimeEntity> message;
    const Fetch fetched = FetchMessage(number, 0, message);
    if (fetched == Fetch::kBroken) break;
    if (fetched == Fetch::kSkipped) continue;
    keys.push_back(message->GetKey());
    if (!Acknowledge(false)) break;
  }
  // Also false when the server holds messages but none could be fetched.
  return !keys.empty();
}

bool CPop2Server::DeleteOnServerByKey(const char* key) {
  // Every message before the match is kept with ACKS and the match alone gets ACKD. The method
  // returns true even when no message carries the key.
  for (long number = 1; number <= m_messageCount; ++number) {
    std::unique_ptr<CMimeEntity> message;
    const Fetch fetched = FetchMessage(number, int(number), message);
    if (fetched == Fetch::kBroken) return false;
    if (fetched == Fetch::kSkipped) continue;
    const bool match = message->GetKey().Compare(key) == 0;
    if (!Acknowledge(match)) return false;
    if (match) return true;
  }
  return true;
}
