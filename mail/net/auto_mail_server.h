// CAutoMailServer: the store that finds out by trying which protocol the
// user's server speaks, and then hands every operation to the client that
// logged in. CreatePop3Server: POP3 with APOP when the server offers it, else
// with USER and PASS.
#pragma once
#include <memory>

#include "mail/net/mail_client_factory.h"
#include "mail/net/mail_server.h"

class CAutoMailServer : public CMailServer {
 public:
  // configuredPort: the port the user configured, 0 when none; it decides
  // which protocol is tried first (109 POP2, 110 POP3, else IMAP4); the
  // factory's ports stand for those numbers.
  CAutoMailServer(const char* host, int configuredPort, bool keepOnServer,
                  const CMailClientFactory& factory = DefaultMailClientFactory());
  ~CAutoMailServer() override;

  void SetCacheMode(WORD mode) override;
  void SetCacheParam(const char* param) override;
  int OpenMailbox(const char* name) override;
  std::unique_ptr<CMailboxList> GetMailboxTree() override;
  BOOL MakeMailbox(const char* name) override;
  BOOL DeleteMailbox(const char* name) override;
  BOOL ChangeMailboxName(const char* oldName, const char* newName) override;
  BOOL EmptyMailbox(const char* name) override;
  std::unique_ptr<CMessageList> GetMessageList() override;
  std::unique_ptr<CMimeEntity> GetMessage(const char* seqNo, const char* uid) override;
  std::unique_ptr<CMimeEntity> GetCachedMessage(const char* seqNo, const char* uid) override;
  void MarkRead(CMimeEntity& message) override;
  BOOL DeleteMessage(const char* seqNo, const char* uid) override;
  BOOL CopyMessage(const char* seqNo, const char* uid, const char* target, bool move) override;

  // Always 0: the clients connect inside Login.
  int Connect() override;
  // 9 (E_SERVERTYPE) before a client logged in.
  int Disconnect() override;
  void BeginDisconnect() override;
  // 0 once a client logged in, else 8 (E_LOGIN).
  int Login(const char* user, const char* password) override;
  bool EndLogin() override;
  int CountNewMessages() override;
  int TakeWriteFailure() override;
  void SetExchangeLimits(const CExchangeLimits& limits) override;
  const CFolderLocation& GetMessageFileRoot() const override;
  BOOL Quit() override;
  BOOL SetUserFolders(const CFolderLocation& root, const CFolderLocation& cache) override;

  CMailServer* GetClient() const { return m_client.get(); }

 private:
  enum Protocol { kPop2, kPop3, kImap4 };
  std::unique_ptr<CMailServer> Try(Protocol protocol, const char* user, const char* password);
  // The protocol whose own port the configured one is; IMAP4 for any other.
  Protocol FirstProtocol() const;
  // The configured port, unless it is none or another protocol's own port:
  // then the protocol's own port.
  int PortFor(Protocol protocol) const;

  std::unique_ptr<CMailServer> m_client;
  // The host as the user gave it: a dotted address without a reverse name
  // still reaches the server.
  CString m_hostText;
  int m_configuredPort;
  bool m_keepOnServer;
  CMailClientFactory m_factory;
};

// Connects and logs in with one client; the client when both succeeded.
std::unique_ptr<CMailServer> TryMailClient(std::unique_ptr<CMailServer> client, const char* user,
                                           const char* password);
// APOP first, then USER and PASS; none when neither logs in.
std::unique_ptr<CMailServer> CreatePop3Server(
    const char* host, int port, const char* user, const char* password, bool keepOnServer,
    const CMailClientFactory& factory = DefaultMailClientFactory());
