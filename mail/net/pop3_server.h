// CPop3Server: the mail store of a POP3 server (RFC 1939). POP3 has one
// mailbox, so the server's messages are taken into the local inbox folder of
// this server and every mailbox and message operation runs on a local-store
// view of the same folders; only the inbox talks to the server: its listing
// first takes in what the server has and the inbox lacks, and deleting or
// moving an inbox message also deletes it on the server.
//
// A message is deleted on the server only after its file was saved, read
// back and its index written, so a failure at any point leaves it on the
// server for the next listing.
#pragma once
#include <memory>
#include <vector>

#include "mail/net/local_mirror_server.h"
#include "platform/cstring.h"
#include "platform/types.h"

class CMessageList;
class CMimeEntity;

class CPop3Server : public CLocalMirrorServer {
 public:
  // keepOnServer: the user setting LeaveOnServer.
  CPop3Server(const char* host, int configuredPort, BOOL keepOnServer);
  ~CPop3Server() override;

  // The folder in which a POP3 server on this machine keeps its message
  // files. Local-server mode (XFLN) needs the host "localhost" and this
  // folder; only files inside it are ever read. Empty: the mode is off.
  void SetLocalSpoolRoot(const char* root) { m_spoolRoot = root ? root : ""; }
  BOOL IsLocalServerMode() const { return m_localHost && !m_spoolRoot.IsEmpty(); }

  std::unique_ptr<CMessageList> GetMessageList() override;

  // USER and PASS: 0, 8 (E_LOGIN: no greeting, or a line not sent) or 12
  // (E_AUTHENTICATION: refused, or a user or password no command line can
  // carry).
  int Login(const char* user, const char* password) override;
  BOOL Quit() override;

 protected:
  bool SendQuit() override;
  // The greeting, which must begin with "+OK"; sets the connected state.
  bool AcceptGreeting(CString& greeting);
  bool ExpectOk();
  bool ExpectOk(CString& line);
  // The lines of a multi-line reply up to its end line "."; of a listing
  // at most the first `most` (below 0: all).
  bool ReadListing(std::vector<CString>& lines, long most = -1);
  // The message count STAT gives; -1 when it is refused.
  long CountServerMessages();
  // A message the cap refuses is noted (64) and left on the server.
  bool WithinCap(long long size);
  // The same keeping of each line the text after its first blank.
  bool ReadIdListing(std::vector<CString>& ids, long most = -1);
  // A multi-line reply as a message; a leading ".." loses one dot. header,
  // when given, also gets what "TOP n 1" would give: the header lines, the
  // blank line and the first body line.
  bool ReadMessageLines(CMimeEntity& entity, CMimeEntity* header = nullptr);

  // "UIDL" answered (true, id mode) or else "LIST" answered; false when
  // neither is, or the listing breaks off.
  bool ReadServerListing(std::vector<CString>& lines, bool& idMode);
  // Whether the server's CAPA offers PIPELINING (RFC 2449); asked once.
  bool OffersPipelining();
  std::unique_ptr<CMimeEntity> FetchHeaders(long number, int seqNo);
  std::unique_ptr<CMimeEntity> FetchHeadersByTop(long number, int seqNo);
  std::unique_ptr<CMimeEntity> FetchLocalHeaders(long number, int seqNo);
  std::unique_ptr<CMimeEntity> FetchMessage(long number, int seqNo);
  // The message's headers by any road (headers, else the whole message).
  std::unique_ptr<CMimeEntity> FetchIdentity(long number, int seqNo);
  bool DeleteOnServer(long number);
  bool DeleteOnServerByKey(const char* uid) override;
  // The keys of the server's messages; false when the server lists none.
  bool ListServerIds(std::vector<CString>& keys) override;
  bool FetchNewMessages(CMessageList& list);
  bool FetchLocalServer(CMessageList& list);

 private:
  struct PendingDelete {
    long number;
    CString key;
  };

  // A message whose key is known from the listing, still to be fetched.
  struct WantedMessage {
    long number;
    CString key;
    long size;
  };

  // RETR for a message whose headers were fetched to know its key.
  bool TakeInMessage(CMessageList& list, std::unique_ptr<CMimeEntity> header, long number,
                     const CString& key, int seqNo);
  // One RETR per message gives both the file and the list entry, the
  // commands pipelined where the server allows; seqNo counts those taken in.
  bool TakeInWanted(CMessageList& list, std::vector<WantedMessage>& wanted, long most, int& seqNo);
  // The sizes of one LIST without argument; false (sizes unknown) when refused.
  bool ReadMessageSizes(std::vector<WantedMessage>& wanted, long most);
  bool SendRetrs(const std::vector<WantedMessage>& wanted, size_t from, size_t to);
  // Saves a fetched message and lists its header entry.
  bool KeepFetched(CMessageList& list, std::unique_ptr<CMimeEntity> message,
                   std::unique_ptr<CMimeEntity> header, long number, const CString& key, int seqNo);
  // Forces the messages taken in to the disk; one that cannot be forced
  // leaves the list and stays on the server.
  void SyncTakenMessages(CMessageList& list);
  // Writes the inbox index (deletes it for an empty list).
  bool SaveInboxIndex(const CMessageList& list);
  // DELE for the messages whose files and index entries are on disk.
  void DeletePendingOnServer();
  void DeleteKeptOnServer(long number, const CString& key);
  // The key of the index entry at seqNo in the current mailbox, or "".
  bool ReaderBroken();

  BOOL m_localHost;
  BOOL m_keepOnServer;
  CString m_spoolRoot;
  std::vector<PendingDelete> m_pendingDeletes;
  int m_pipelining = -1;  // unknown until CAPA is asked
};
