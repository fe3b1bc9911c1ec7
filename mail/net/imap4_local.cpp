// Local mode of the IMAP4 client: an IMAP4 server on this machine names each
// message's file ("* XFILENAME uid file flags"), and the client reads the
// file instead of fetching the message. Only files inside the configured
// spool root are read; any other name is skipped, and the message then comes
// over the connection.
#include "mail/mime/mime_entity.h"
#include "mail/net/imap4_command.h"
#include "mail/net/imap4_commands.h"
#include "mail/net/imap4_reply.h"
#include "mail/net/imap4_server.h"
#include "mail/net/local_spool_file.h"
#include "mail/net/protocol_argument.h"
#include "mail/store/message_list.h"

namespace {

struct CXfilenameEntry {
  CString Uid;
  CString FileName;
  bool Seen = false;
};

bool ParseXfilename(const CImap4Response& response, CXfilenameEntry& entry) {
  const CImap4Items& items = response.Items();
  size_t at = 0;
  while (at < items.size() && !items[at].IsAtom(imap4::kXfilename)) ++at;
  if (at + 2 >= items.size() || !IsMessageNumber(items[at + 1].text.c_str()) ||
      !items[at + 2].IsText()) {
    return false;
  }
  entry.Uid = items[at + 1].text;
  entry.FileName = items[at + 2].text;
  for (size_t i = at + 3; i < items.size(); ++i) {
    for (const CImap4Item& flag : items[i].items)
      entry.Seen = entry.Seen || flag.IsAtom(imap4::kSeen);
    entry.Seen = entry.Seen || items[i].IsAtom(imap4::kSeen);
  }
  return true;
}

}  // namespace

bool CImap4Server::ParseXfilenameList(CMessageList& list) {
  const long most = m_exists;
  CImap4Command command(NextTag(), imap4::kXfilename);
  command.Atom(imap4::kAllMessages);
  return Run(command, [&](const CImap4Response& r) {
    if (list.GetCount() >= most) return;
    CXfilenameEntry entry;
    CString path;
    if (!ParseXfilename(r, entry) || !ResolveSpoolFile(m_spoolRoot, entry.FileName, path)) return;
    auto message = std::make_unique<CMimeEntity>();
    if (!ReadSpoolHeaders(path, *message)) return;
    message->SetSequenceNumber(list.GetCount() + 1);
    message->SetKey(entry.Uid);
    message->SetReadState(entry.Seen ? 1 : 0);
    list.Append(std::move(message));
  });
}

std::unique_ptr<CMimeEntity> CImap4Server::ReadXfilenameMessage(const char* uid, int seqNo) {
  std::unique_ptr<CMimeEntity> message;
  bool ok =
      Run(CImap4Command(NextTag(), imap4::kUidXfilename).Atom(uid), [&](const CImap4Response& r) {
        CXfilenameEntry entry;
        CString path;
        if (message || !ParseXfilename(r, entry) || entry.Uid.Compare(uid) != 0 ||
            !ResolveSpoolFile(m_spoolRoot, entry.FileName, path)) {
          return;
        }
        auto read = std::make_unique<CMimeEntity>();
        if (ReadSpoolMessage(path, *read)) message = std::move(read);
      });
  if (!ok || !message) return nullptr;
  message->SetSequenceNumber(seqNo);
  message->SetKey(uid);
  return message;
}
