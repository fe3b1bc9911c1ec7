// CPop2Server: the mail store of a POP2 server (RFC 937). As with POP3, the
// server's messages are taken into the local inbox folder of this server and
// every mailbox and message operation runs on a local-store view of the same
// folders. POP2 has neither unique ids nor header-only fetches, so each
// listing of the inbox reads every message on the server and recognises
// those already here by their Message-Id (a message without one is named by
// a digest of its bytes).
//
// A message is acknowledged with ACKD (deleted) only after its file was
// saved, read back and the inbox index written; otherwise ACKS keeps it on
// the server for the next listing.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "mail/net/local_mirror_server.h"
#include "platform/cstring.h"
#include "platform/types.h"

class CMessageList;
class CMimeEntity;

class CPop2Server : public CLocalMirrorServer {
 public:
  // keepOnServer: the user setting LeaveOnServer.
  CPop2Server(const char* host, int configuredPort, BOOL keepOnServer);
  ~CPop2Server() override;

  // The number of messages the server announced at login.
  long GetMessageCount() const { return m_messageCount; }

  std::unique_ptr<CMessageList> GetMessageList() override;

  // HELO: 0; 8 (E_LOGIN: no greeting, or HELO not sent); 10 (E_SERVERAUTH:
  // a user or password HELO cannot carry, nothing sent); 12
  // (E_AUTHENTICATION: refused).
  int Login(const char* user, const char* password) override;
  BOOL Quit() override;

 protected:
  enum class Fetch { kFetched, kSkipped, kBroken };
  // READ and RETR of one message, its key set; kSkipped when the server
  // refuses it, has none or announces more than we take.
  Fetch FetchMessage(long number, int seqNo, std::unique_ptr<CMimeEntity>& message);
  // Exactly size bytes as the message's lines (CR LF or bare LF ends).
  bool ReadMessageBytes(long size, CMimeEntity& entity, std::string& bytes);
  // ACKD (remove) or ACKS, and its reply, which must begin with '='.
  bool Acknowledge(bool remove);
  bool FetchNewMessages(CMessageList& list);
  // The keys of every message on the server (each kept there).
  bool ListServerIds(std::vector<CString>& keys) override;
  // The ACKD of the message with this key.
  bool DeleteOnServerByKey(const char* key) override;

 private:
  bool TakeInMessage(CMessageList& list, std::unique_ptr<CMimeEntity> message, int seqNo);
  bool SaveInboxIndex(const CMessageList& list);

  long m_messageCount;
  BOOL m_keepOnServer;
};
