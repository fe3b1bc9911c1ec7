// Local-server mode of the POP3 client: a POP3 server on this machine names
// each message's file ("XFLN"), and the client reads the file instead of
// fetching the message. Only files inside the configured spool root are read.
#include "mail/mime/mime_entity.h"
#include "mail/net/local_spool_file.h"
#include "mail/net/pop3_commands.h"
#include "mail/net/pop3_listing.h"
#include "mail/net/pop3_message_key.h"
#include "mail/net/pop3_server.h"
#include "mail/store/message_key.h"
#include "mail/store/message_key_index.h"
#include "mail/store/message_list.h"

std::unique_ptr<CMimeEntity> CPop3Server::FetchLocalHeaders(long number, int seqNo) {
  CString line;
  if (!SendCommand(QN_POP3_XFLN_ONE, number) || !ExpectOk(line)) return nullptr;
  CXflnEntry entry;
  CString path;
  if (!ParseXflnFields(line.c_str() + pop3::kOkLength, entry) ||
      !ResolveSpoolFile(m_spoolRoot, entry.FileName, path)) {
    return nullptr;
  }
  auto entity = std::make_unique<CMimeEntity>();
  entity->SetSequenceNumber(seqNo);
  entity->SetKey(entry.Id);  // the server's id, made a key by the caller
  if (!ReadSpoolHeaders(path, *entity)) return nullptr;
  return entity;
}

// false when the listing fails or a file cannot be read; messages taken in
// before stay in the list and on disk.
bool CPop3Server::FetchLocalServer(CMessageList& list) {
  std::vector<CString> lines;
  if (!SendCommand(QN_POP3_XFLN) || !ExpectOk() || !ReadListing(lines)) return false;
  int seqNo = list.GetCount() + 1;
  const std::vector<CString> departed = LoadDepartures();
  CMessageKeyIndex known(list, KeyMatch::kExact);
  for (const CString& line : lines) {
    CXflnEntry entry;
    if (!ParseXflnFields(line, entry)) continue;
    CString key = MakePop3Key(entry.Id);
    if (known.Find(key)) continue;
    // It left the inbox, but its deletion here never took effect.
    if (IsDeparted(departed, key)) {
      DeleteOnServer(entry.Number);
      continue;
    }
    CString path;
    auto message = std::make_unique<CMimeEntity>();
    message->SetSequenceNumber(seqNo);
    message->SetKey(key);
    if (!ResolveSpoolFile(m_spoolRoot, entry.FileName, path) || !ReadSpoolMessage(path, *message) ||
        !SaveAndCheck(*message, key)) {
      return false;
    }
    list.Append(std::move(message));
    known.Add(list.GetAt(list.GetCount() - 1));
    ++seqNo;
  }
  return true;
}
