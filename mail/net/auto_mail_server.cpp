#include "mail/net/auto_mail_server.h"

#include "base/result_codes.h"
#include "mail/mime/mime_entity.h"
#include "mail/store/message_list.h"

std::unique_ptr<CMailServer> TryMailClient(std::unique_ptr<CMailServer> client, const char* user,
                                           const char* password) {
  if (!client || client->Connect() != RESULT_SUCCESS) return nullptr;
  if (client->Login(user, password) == RESULT_SUCCESS) return client;
  client->Disconnect();
  return nullptr;
}

std::unique_ptr<CMailServer> CreatePop3Server(const char* host, int port, const char* user,
                                              const char* password, BOOL keepOnServer,
                                              const CMailClientFactory& factory) {
  for (const CMailClientFactory::PopBuilder* build : {&factory.apop, &factory.pop3}) {
    if (!*build) continue;
    if (auto client = TryMailClient((*build)(host, port, keepOnServer), user, password)) {
      return client;
    }
  }
  return nullptr;
}

CAutoMailServer::CAutoMailServer(const char* host, int configuredPort, BOOL keepOnServer,
                                 const CMailClientFactory& factory)
    : CMailServer(host),
      hostText_(host),
      configuredPort_(configuredPort),
      keepOnServer_(keepOnServer),
      factory_(factory) {}

// The client goes first: it may still hold its connection.
CAutoMailServer::~CAutoMailServer() {
  client_.reset();
}

std::unique_ptr<CMailServer> CAutoMailServer::Try(Protocol protocol, const char* user,
                                                  const char* password) {
  switch (protocol) {
    case kPop2:
      if (!factory_.pop2) return nullptr;
      return TryMailClient(factory_.pop2(hostText_, PortFor(kPop2Port)), user, password);
    case kPop3:
      return CreatePop3Server(hostText_, PortFor(kPop3Port), user, password, keepOnServer_,
                              factory_);
    case kImap4:
      if (!factory_.imap4) return nullptr;
      return TryMailClient(factory_.imap4(hostText_, PortFor(kImap4Port)), user, password);
  }
  return nullptr;
}

int CAutoMailServer::Login(const char* user, const char* password) {
  client_.reset();
  const Protocol first = configuredPort_ == kPop2Port   ? kPop2
                         : configuredPort_ == kPop3Port ? kPop3
                                                        : kImap4;
  std::unique_ptr<CMailServer> client = Try(first, user, password);
  for (Protocol next : {kImap4, kPop3, kPop2}) {
    if (client) break;
    if (next != first) client = Try(next, user, password);
  }
  if (!client) return E_LOGIN;
  // The factory set these before any client existed.
  client->SetCacheMode(cacheMode_);
  client->SetCacheParam(cacheParam_);
  client_ = std::move(client);
  return RESULT_SUCCESS;
}

void CAutoMailServer::SetCacheMode(WORD mode) {
  CMailServer::SetCacheMode(mode);
  if (client_) client_->SetCacheMode(mode);
}

void CAutoMailServer::SetCacheParam(const char* param) {
  CMailServer::SetCacheParam(param);
  if (client_) client_->SetCacheParam(param);
}

int CAutoMailServer::OpenMailbox(const char* name) {
  return client_ ? client_->OpenMailbox(name) : E_LOGIN;
}

std::unique_ptr<CMailboxList> CAutoMailServer::GetMailboxTree() {
  return client_ ? client_->GetMailboxTree() : nullptr;
}

BOOL CAutoMailServer::MakeMailbox(const char* name) {
  return client_ ? client_->MakeMailbox(name) : FALSE;
}

BOOL CAutoMailServer::DeleteMailbox(const char* name) {
  return client_ ? client_->DeleteMailbox(name) : FALSE;
}

BOOL CAutoMailServer::ChangeMailboxName(const char* oldName, const char* newName) {
  return client_ ? client_->ChangeMailboxName(oldName, newName) : FALSE;
}

BOOL CAutoMailServer::EmptyMailbox(const char* name) {
  return client_ ? client_->EmptyMailbox(name) : FALSE;
}

std::unique_ptr<CMessageList> CAutoMailServer::GetMessageList() {
  return client_ ? client_->GetMessageList() : nullptr;
}

std::unique_ptr<CMimeEntity> CAutoMailServer::GetMessage(const char* seqNo, const char* uid) {
  return client_ ? client_->GetMessage(seqNo, uid) : nullptr;
}

BOOL CAutoMailServer::DeleteMessage(const char* seqNo, const char* uid) {
  return client_ ? client_->DeleteMessage(seqNo, uid) : FALSE;
}

BOOL CAutoMailServer::CopyMessage(const char* seqNo, const char* uid, const char* target,
                                  BOOL move) {
  return client_ ? client_->CopyMessage(seqNo, uid, target, move) : FALSE;
}

int CAutoMailServer::Connect() {
  return RESULT_SUCCESS;
}

int CAutoMailServer::Disconnect() {
  return client_ ? client_->Disconnect() : E_SERVERTYPE;
}

BOOL CAutoMailServer::EndLogin() {
  return client_ ? client_->EndLogin() : FALSE;
}

int CAutoMailServer::CountNewMessages() {
  return client_ ? client_->CountNewMessages() : 0;
}

BOOL CAutoMailServer::Quit() {
  return client_ ? client_->Quit() : FALSE;
}

// This store's own folders too, so that work on them (the cache purge) finds
// them; both stores name the same server, so the folders are the same.
BOOL CAutoMailServer::SetUserFolders(const CFolderLocation& root, const CFolderLocation& cache) {
  BOOL own = CMailServer::SetUserFolders(root, cache);
  if (!client_) return own;
  return client_->SetUserFolders(root, cache) && own;
}
