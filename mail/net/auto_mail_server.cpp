/*
 * Picks a mail protocol by trying clients: Login tries the protocol the configured port points at,
 * then the others, and keeps the first client that both connects and logs in. Every mail operation
 * is then handed to that client, with a fallback result when there is none. The setters store each
 * value here as well as in the client, so that a client made by a later Login gets the same
 * settings.
 */
#include "mail/net/auto_mail_server.h"

#include "base/result_codes.h"
#include "mail/mime/mime_entity.h"
#include "mail/store/message_list.h"

std::unique_ptr<CMailServer> TryMailClient(std::unique_ptr<CMailServer> client, const char* user,
                                           const char* password) {
  // A client that fails to connect is dropped without Disconnect; one that connects but fails to
  // log in is disconnected first.
  if (!client || client->Connect() != RESULT_SUCCESS) return nullptr;
  if (client->Login(user, password) == RESULT_SUCCESS) return client;
  client->Disconnect();
  return nullptr;
}

std::unique_ptr<CMailServer> CreatePop3Server(const char* host, int port, const char* user,
                                              const char* password, bool keepOnServer,
                                              const CMailClientFactory& factory) {
  // APOP is tried before plain POP3; a builder the factory left empty is skipped.
  for (const CMailClientFactory::PopBuilder* build : {&factory.apop, &factory.pop3}) {
    if (!*build) continue;
    if (auto client = TryMailClient((*build)(host, port, keepOnServer), user, password)) {
      return client;
    }
  }
  return nullptr;
}

CAutoMailServer::CAutoMailServer(const char* host, int configuredPort, bool keepOnServer,
                                 const CMailClientFactory& factory)
    : CMailServer(host),
      m_hostText(host),
      m_configuredPort(configuredPort),
      m_keepOnServer(keepOnServer),
      m_factory(factory) {}

// The client goes first: it may still hold its connection.
CAutoMailServer::~CAutoMailServer() {
  m_client.reset();
}

CAutoMailServer::Protocol CAutoMailServer::FirstProtocol() const {
  if (m_configuredPort == m_factory.pop2Port) return kPop2;
  if (m_configuredPort == m_factory.pop3Port) return kPop3;
  return kImap4;
}

int CAutoMailServer::PortFor(Protocol protocol) const {
  // own is indexed by the Protocol value, so its order must stay that of the enum: kPop2, kPop3,
  // kImap4.
  const int own[] = {m_factory.pop2Port, m_factory.pop3Port, m_factory.imap4Port};
  for (int other : {kPop2, kPop3, kImap4}) {
    // With the POP3 port configured, trying IMAP4 uses the IMAP4 port and trying POP3 keeps the
    // configured one; a port no protocol owns, say 993, is used for every protocol.
    if (other != protocol && m_configuredPort == own[other]) return own[protocol];
  }
  return m_configuredPort ? m_configuredPort : own[protocol];
}

std::unique_ptr<CMailServer> CAutoMailServer::Try(Protocol protocol, const char* user,
                                                  const char* password) {
  const int port = PortFor(protocol);
  switch (protocol) {
    case kPop2:
      // An empty builder means this protocol is not tried at all.
      if (!m_factory.pop2) return nullptr;
      return TryMailClient(m_factory.pop2(m_hostText, port, m_keepOnServer), user, password);
    case kPop3:
      return CreatePop3Server(m_hostText, port, user, password, m_keepOnServer, m_factory);
    case kImap4:
      if (!m_factory.imap4) return nullptr;
      return TryMailClient(m_factory.imap4(m_hostText, port), user, password);
  }
  return nullptr;
}

int CAutoMailServer::Login(const char* user, const char* password) {
  // Dropped first, so a failed Login leaves no client and the forwarding methods give their
  // fallback results.
  m_client.reset();
  const Protocol first = FirstProtocol();
  std::unique_ptr<CMailServer> client = Try(first, user, password);
  // The first protocol is skipped here since it was already tried; the others follow in the order
  // IMAP4, POP3, POP2, stopping at the first client that logs in.
  for (Protocol next : {kImap4, kPop3, kPop2}) {
    if (client) break;
    if (next != first) client = Try(next, user, password);
  }
  if (!client) return E_LOGIN;
  // The factory set these before any client existed.
  client->SetCacheMode(m_cacheMode);
  client->SetCacheParam(m_cacheParam);
  client->SetExchangeLimits(m_limits);
  // Only a client that logged in is ever stored.
  m_client = std::move(client);
  return RESULT_SUCCESS;
}

void CAutoMailServer::SetCacheMode(WORD mode) {
  CMailServer::SetCacheMode(mode);
  if (m_client) m_client->SetCacheMode(mode);
}

void CAutoMailServer::SetCacheParam(const char* param) {
  CMailServer::SetCacheParam(param);
  if (m_client) m_client->SetCacheParam(param);
}

int CAutoMailServer::OpenMailbox(const char* name) {
  // E_LOGIN tells the caller that no client has logged in yet.
  return m_client ? m_client->OpenMailbox(name) : E_LOGIN;
}

std::unique_ptr<CMailboxList> CAutoMailServer::GetMailboxTree() {
  return m_client ? m_client->GetMailboxTree() : nullptr;
}

BOOL CAutoMailServer::MakeMailbox(const char* name) {
  return m_client ? m_client->MakeMailbox(name) : FALSE;
}

BOOL CAutoMailServer::DeleteMailbox(const char* name) {
  return m_client ? m_client->DeleteMailbox(name) : FALSE;
}

BOOL CAutoMailServer::ChangeMailboxName(const char* oldName, const char* newName) {
  return m_client ? m_client->ChangeMailboxName(oldName, newName) : FALSE;
}

BOOL CAutoMailServer::EmptyMailbox(const char* name) {
  return m_client ? m_client->EmptyMailbox(name) : FALSE;
}

std::unique_ptr<CMessageList> CAutoMailServer::GetMessageList() {
  return m_client ? m_client->GetMessageList() : nullptr;
}

std::unique_ptr<CMimeEntity> CAutoMailServer::GetMessage(const char* seqNo, const char* uid) {
  return m_client ? m_client->GetMessage(seqNo, uid) : nullptr;
}

std::unique_ptr<CMimeEntity> CAutoMailServer::GetCachedMessage(const char* seqNo, const char* uid) {
  return m_client ? m_client->GetCachedMessage(seqNo, uid) : nullptr;
}

void CAutoMailServer::MarkRead(CMimeEntity& message) {
  if (m_client) m_client->MarkRead(message);
}

BOOL CAutoMailServer::DeleteMessage(const char* seqNo, const char* uid) {
  return m_client ? m_client->DeleteMessage(seqNo, uid) : FALSE;
}

BOOL CAutoMailServer::CopyMessage(const char* seqNo, const char* uid, const char* target,
                                  bool move) {
  return m_client ? m_client->CopyMessage(seqNo, uid, target, move) : FALSE;
}

int CAutoMailServer::Connect() {
  return RESULT_SUCCESS;
}

int CAutoMailServer::Disconnect() {
  // Without a client there is no connection to close.
  return m_client ? m_client->Disconnect() : E_SERVERTYPE;
}

void CAutoMailServer::BeginDisconnect() {
  if (m_client) m_client->BeginDisconnect();
}

bool CAutoMailServer::EndLogin() {
  return m_client ? m_client->EndLogin() : FALSE;
}

void CAutoMailServer::SetExchangeLimits(const CExchangeLimits& limits) {
  CMailServer::SetExchangeLimits(limits);
  if (m_client) m_client->SetExchangeLimits(limits);
}

const CFolderLocation& CAutoMailServer::GetMessageFileRoot() const {
  // Without a client, the base object's own root.
  return m_client ? m_client->GetMessageFileRoot() : CMailServer::GetMessageFileRoot();
}

int CAutoMailServer::TakeWriteFailure() {
  return m_client ? m_client->TakeWriteFailure() : CMailServer::TakeWriteFailure();
}

int CAutoMailServer::CountNewMessages() {
  return m_client ? m_client->CountNewMessages() : 0;
}

BOOL CAutoMailServer::Quit() {
  return m_client ? m_client->Quit() : FALSE;
}

// This store's own folders too, so that work on them (the cache purge) finds
// them; both stores name the same server, so the folders are the same.
BOOL CAutoMailServer::SetUserFolders(const CFolderLocation& root, const CFolderLocation& cache) {
  // The base call is made first and always; the client's is made whenever a client exists, and the
  // result is true only when both succeeded.
  BOOL own = CMailServer::SetUserFolders(root, cache);
  if (!m_client) return own;
  return m_client->SetUserFolders(root, cache) && own;
}
