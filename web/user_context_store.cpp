// The user context's mail store: the factory that builds, connects and logs
// in the client for the user's receive settings.
#include <cerrno>
#include <memory>
#include <utility>

#include "base/common_information.h"
#include "base/result_codes.h"
#include "base/socket_utils.h"
#include "base/user_information.h"
#include "base/write_failure.h"
#include "mail/net/auto_mail_server.h"
#include "mail/net/imap4_client_builder.h"
#include "mail/net/mail_client_factory.h"
#include "mail/net/mail_server.h"
#include "mail/net/pop3_client_builders.h"
#include "mail/net/rpop_server.h"
#include "web/access_profile.h"
#include "web/session_lock.h"
#include "web/user_context.h"

namespace {

// RcvProtocol and RcvAuthType numbers.
enum Protocol { kAutoProtocol = 0, kPop2 = 1, kPop3 = 2, kImap4 = 3 };
// These numbers are the user's RcvAuthType, read only for POP3 and IMAP4 below.
enum AuthType { kAutoAuth = 0, kApop = 1, kRpop = 2, kCramMd5 = 3, kNoAuth = 4 };

// Empty when the installation has no shared profile; the POP3 and IMAP4 builders then get the
// empty root.
CString LocalSpoolRoot(const CCommonInformation& information) {
  CCommonProfile* shared = information.GetProfile();
  return shared ? shared->GetLocalSpoolRoot() : CString();
}

// What the installation allows one request's exchange with the mail server.
CExchangeLimits ExchangeLimits(const CCommonInformation& information) {
  // With no shared profile the limits keep their defaults.
  CExchangeLimits limits;
  if (const CCommonProfile* shared = information.GetProfile()) {
    limits.maxMessageSize = shared->GetMaxMessageSize();
    limits.deadlineSeconds = shared->GetMailServerDeadline();
  }
  return limits;
}

// The clients of this installation.
CMailClientFactory MakeClientFactory(const CCommonInformation& information) {
  // Starts from the default clients, then adds the POP3 clients and sets the IMAP4 builder, both
  // given the local spool root.
  CMailClientFactory factory = DefaultMailClientFactory();
  const CString spoolRoot = LocalSpoolRoot(information);
  AddPop3Clients(factory, spoolRoot);
  factory.imap4 = Imap4ClientBuilder(spoolRoot);
  return factory;
}

// RcvAuthType for IMAP4: CRAM-MD5 never falls back to the password in
// clear; NONE logs in with LOGIN alone.
int Imap4AuthType(int authType) {
  switch (authType) {
    case kCramMd5:
      return CImap4Server::kCramMd5Only;
    case kNoAuth:
      return CImap4Server::kLoginOnly;
    // Automatic, APOP, RPOP and any unknown number all map to the client's automatic choice.
    default:
      return CImap4Server::kAutoAuth;
  }
}

}  // namespace

bool CUserContext::OpenMailStore() {
  // Once this request's session check has passed, ConnectMailStore's code decides the result
  // without touching the record.
  if (m_bPasswordKnown) {
    ConnectMailStore(m_pUser->GetLoginName(), m_pUser->GetAccountName(), m_strPassword);
    return m_nError == RESULT_SUCCESS;
  }
  // The password stays empty when the lock is not held, the key is missing or the agent key does
  // not decode; the login still goes ahead with it.
  CString password;
  {
    // The braces release the session lock before the mail server is contacted.
    CSessionLock lock(m_strUserFolder, CFileLock::Mode::kShared);
    const CSessionKey* key = GetSessionKey();
    CAccessProfile record(m_strAccessPath);
    if (lock.IsLocked() && key && record.DecodeAgentKey(*key)) password = record.GetPassword();
  }
  ConnectMailStore(m_pUser->GetLoginName(), m_pUser->GetAccountName(), password);
  return m_nError == RESULT_SUCCESS;
}

bool CUserContext::OpenMailStoreToRead() {
  // The shared mode is chosen only before the first opening, so a request that already holds a
  // store or lock keeps its mode.
  if (!m_pStore && !m_storeLock) m_storeLockMode = CFileLock::Mode::kShared;
  return OpenMailStore();
}

// The session ends before the lock, as at the end of a request.
bool CUserContext::ReopenMailStore() {
  CloseMailStore();
  m_storeLock.reset();
  // Resetting the mode makes ConnectMailStore take a fresh exclusive lock.
  m_storeLockMode = CFileLock::Mode::kExclusive;
  return OpenMailStore();
}

int CUserContext::ConnectMailStore(const char* loginName, const char* accountName,
                                   const char* password) {
  // E_INVALIDENV without user settings; a failing Winsock start-up returns its own code.
  if (!m_pUser || !m_pUser->GetProfile()) return m_nError = E_INVALIDENV;
  if (int code = StartupWinsock()) return m_nError = code;
  // Before the mail server is asked anything: a POP listing must not see a
  // message that another request of the user is still taking in or filing.
  if (!m_storeLock) m_storeLock = std::make_unique<CStoreLock>(m_strUserFolder, m_storeLockMode);
  // Set in advance, so a protocol whose client cannot be built leaves E_SERVERTYPE as the error.
  m_nError = E_SERVERTYPE;
  m_pStore = CreateMailClient(accountName, password);
  if (!m_pStore) {
    CleanupWinsock();
    return m_nError;
  }
  CUserProfile* settings = m_pUser->GetProfile();
  m_pStore->SetExchangeLimits(ExchangeLimits(*m_pInformation));
  m_pStore->SetCacheMode(WORD(settings->GetEncryptCache()));
  m_pStore->SetCacheParam(settings->GetCryptParam());
  // Cleared before the login, so only a login wait run for this store lets the step below skip
  // SetStoreFolders.
  m_bFoldersSet = false;
  // A client that comes back from its factory already logged in skips Connect and Login.
  if (!m_pStore->IsLoggedIn()) {
    ArrangeLoginWait();
    if (int code = LogInMailClient(accountName, password)) return m_nError = code;
  }
  // errno is cleared so that WriteFailureCode sees only what a failed SetStoreFolders left.
  errno = 0;
  m_nError =
      m_bFoldersSet || SetStoreFolders() ? RESULT_SUCCESS : WriteFailureCode(E_CREATEFOLDER, errno);
  // A first login has just made the user's folder: hold its lock from here.
  if (!m_storeLock->IsLocked()) {
    m_storeLock = std::make_unique<CStoreLock>(m_strUserFolder, m_storeLockMode);
  }
  return m_nError;
}

void CUserContext::ArrangeLoginWait() {
  // The wait is taken out first, so it can be used only once even when it is not handed on.
  std::function<void()> work = std::exchange(m_loginWait, nullptr);
  if (!work || !IsStoreShared() || !m_storeLock->IsLocked()) return;
  // The folders are set inside the wait, before the work. If that fails, the work is skipped and
  // ConnectMailStore tries again, reporting E_CREATEFOLDER on failure.
  m_pStore->SetLoginWait([this, work] {
    m_bFoldersSet = SetStoreFolders();
    if (m_bFoldersSet) work();
  });
}

int CUserContext::LogInMailClient(const char* accountName, const char* password) {
  // A nonzero code from Connect returns before Login is tried.
  if (int code = m_pStore->Connect()) return code;
  return m_pStore->Login(accountName, password);
}

std::unique_ptr<CMailServer> CUserContext::CreateMailClient(const char* accountName,
                                                            const char* password) {
  const CMailClientFactory factory = MakeClientFactory(*m_pInformation);
  CUserProfile* settings = m_pUser->GetProfile();
  CString host = settings->GetRcvServerName();
  int port = int(settings->GetRcvPortNumber());
  bool keep = settings->GetLeaveOnServer();
  switch (settings->GetRcvProtocolNumber()) {
    case kPop2:
      // Without a POP2 builder in the factory the null result leaves E_SERVERTYPE.
      return factory.pop2 ? factory.pop2(host, port, keep) : nullptr;
    case kPop3:
      switch (settings->GetRcvAuthTypeNumber()) {
        case kAutoAuth:
          // Only this kind gets the account and password, and a port of 0 becomes kPop3Port; the
          // other kinds receive the port as set.
          return CreatePop3Server(host, port ? port : kPop3Port, accountName, password, keep,
                                  factory);
        case kApop:
          return factory.apop(host, port, keep);
        case kRpop: {
          CCommonProfile* shared = m_pInformation->GetProfile();
          // RPOP is always built; enabled tells the client whether the installation allows it, and
          // is false without a shared profile.
          bool enabled = shared && shared->GetEnableRpop();
          return std::make_unique<CRpopServer>(host, port, keep, enabled);
        }
        default:
          // CRAM-MD5, no authentication and unknown numbers use the plain POP3 builder.
          return factory.pop3(host, port, keep);
      }
    case kImap4:
      return MakeImap4Client(host, port, LocalSpoolRoot(*m_pInformation),
                             Imap4AuthType(settings->GetRcvAuthTypeNumber()));
    default:
      // Automatic and unknown protocol numbers get CAutoMailServer with the whole factory.
      return std::make_unique<CAutoMailServer>(host, port, keep, factory);
  }
}

bool CUserContext::SetStoreFolders() {
  CString url;
  // The root pairs the user folder on disk with its users/<login name> URL; the cache folder is
  // joined below it.
  m_pInformation->MakeUrl("users", m_pUser->GetLoginName(), nullptr, nullptr, url);
  CFolderLocation root(m_strUserFolder, url);
  return m_pStore->SetUserFolders(root, CFolderLocation::Join(root, "cache"));
}

bool CUserContext::OpenMailbox(const char* mailbox) {
  m_nError = m_pStore ? m_pStore->OpenMailbox(mailbox) : E_NOMAILBOX;
  return m_nError == RESULT_SUCCESS;
}
