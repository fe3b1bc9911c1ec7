/*
 * Implements the connection side of CMailServer: host lookup, socket setup, reply-line reading and
 * command sending through m_socket and m_reader, and mailbox selection that keeps m_serverCache in
 * step with the store. SetHost resets all connection state, OpenConnection then attaches the
 * reader to a new socket, and the bounds set by SetExchangeLimits stop further sends once one is
 * exceeded. TakeWriteFailure reports a failed store write before any exceeded bound.
 */
#include "mail/net/mail_server.h"

#include <cstdarg>
#include <cstring>
#include <utility>

#include "base/result_codes.h"
#include "base/socket_utils.h"
#include "mail/mime/mime_entity.h"
#include "mail/store/message_cache.h"
#include "mail/store/message_key.h"
#include "platform/decimal.h"
#include "platform/sjis.h"

CMailServer::CMailServer(const char* service, int defaultPort, const char* host, int configuredPort)
    : m_port(GetServicePort(service, "tcp", defaultPort, configuredPort)),
      m_connected(false),
      m_loggedIn(false),
      m_serverCache(*this) {
  // The bounds apply to the reader from construction on, before any connection is opened.
  SetExchangeLimits(m_limits);
  SetHost(host);
}

CMailServer::CMailServer(const char* host)
    : m_port(0), m_connected(false), m_loggedIn(false), m_serverCache(*this) {
  SetExchangeLimits(m_limits);
  SetHost(host);
}

void CMailServer::SetExchangeLimits(const CExchangeLimits& limits) {
  m_limits = limits;
  m_reader.SetMessageCap(limits.maxMessageSize);
  // Seconds are turned into milliseconds for the reader: 30 becomes 30000, and 0 or a negative
  // value passes 0.
  m_reader.SetDeadline(limits.deadlineSeconds > 0 ? limits.deadlineSeconds * 1000 : 0);
  m_reader.SetWatchClient(true);
}

int CMailServer::TakeWriteFailure() {
  // A failed store write takes precedence; the reader's exceeded bound is asked for only when
  // there was none.
  const int written = CMailStore::TakeWriteFailure();
  if (written != RESULT_SUCCESS) return written;
  switch (m_reader.TakeExceededLimit()) {
    case CSocketReader::Limit::kTime:
      return E_SERVERTIMEOUT;
    case CSocketReader::Limit::kSize:
      return E_MAILTOOLARGE;
    default:
      return RESULT_SUCCESS;
  }
}

CMailServer::~CMailServer() = default;

void CMailServer::SetHost(const char* host) {
  // Any old connection is dropped so that nothing is sent to the previous host.
  m_socket.Reset();
  m_reader.Attach(INVALID_SOCKET);
  m_connected = false;
  m_loggedIn = false;
  m_hostName = host;
  // Cleared first so that a failed lookup leaves it empty, and OpenConnection then connects by
  // host name.
  m_address.Empty();
  // A dotted address is connected to as it is, with no lookup either way.
  if (IsDottedAddress(host)) {
    m_address = host;
  } else if (host && *host) {
    GetHostAddress(host, m_address);
  }
}

int CMailServer::OpenConnection(bool reservedPort) {
  // Cleared for each new connection so that BeginDisconnect can send the closing command on it
  // again.
  m_quitSent = false;
  m_socket.Reset(OpenSocket());
  if (!m_socket.IsValid()) return E_SOCKETOPEN;
  const CString& peer = m_address.IsEmpty() ? m_hostName : m_address;
  if (!ConnectSocket(m_socket.Get(), peer, m_port, reservedPort)) return E_SOCKETCONNECT;
  // A new socket has the default time-out.
  m_reader.Attach(m_socket.Get(), net::GetDefaultTimeout());
  return RESULT_SUCCESS;
}

int CMailServer::Connect() {
  return OpenConnection(false);
}

int CMailServer::Disconnect() {
  // The login is ended before the quit, the same order BeginDisconnect uses.
  if (m_loggedIn) EndLogin();
  if (m_connected) Quit();
  return RESULT_SUCCESS;
}

void CMailServer::BeginDisconnect() {
  // A second call after the closing command went out does nothing.
  if (!m_connected || m_quitSent) return;
  if (m_loggedIn) EndLogin();
  // When the client has no SendQuit this stays false, and Disconnect does all the work.
  m_quitSent = SendQuit();
}

bool CMailServer::EndLogin() {
  bool was = m_loggedIn;
  m_loggedIn = false;
  return was;
}

int CMailServer::CountNewMessages() {
  return 0;
}

BOOL CMailServer::Quit() {
  bool was = m_connected;
  m_connected = false;
  return was;
}

BOOL CMailServer::SetUserFolders(const CFolderLocation& root, const CFolderLocation& cache) {
  const CString& name = m_address.IsEmpty() ? m_hostName : m_address;
  if (!SetRootFolders(root, name, true)) return FALSE;
  return m_serverCache.SetFolders(cache, name);
}

// The cache follows the mail folder: a mailbox is a folder in both trees.
int CMailServer::OpenMailbox(const char* name) {
  // An empty name selects the root, which requires the cache folders to be set.
  if (!name || !*name) {
    if (!m_serverCache.HasFolders()) return E_NOMAILBOX;
    int result = CMailStore::OpenMailbox(nullptr);
    if (result == RESULT_SUCCESS) m_serverCache.SelectRoot();
    return result;
  }
  CFolderLocation cacheFolder;
  // The cache folder is prepared before the store is opened, so a cache failure leaves the store's
  // selection untouched.
  int result = m_serverCache.PrepareMailbox(name, cacheFolder);
  if (result != RESULT_SUCCESS) return result;
  result = CMailStore::OpenMailbox(name);
  if (result != RESULT_SUCCESS) return result;
  // The cache is switched only after the store opened the mailbox; otherwise it keeps the previous
  // selection.
  m_serverCache.SelectMailbox(cacheFolder);
  return RESULT_SUCCESS;
}

std::unique_ptr<CMimeEntity> CMailServer::GetCachedMessage(const char* seqNo, const char* uid) {
  if (!uid || !*uid) return nullptr;
  int64_t number = 0;
  // A null or non-digit seqNo gives sequence number 0, and "12" gives 12.
  if (!seqNo || !decimal::Parse(seqNo, decimal::DigitsOnly(0, INT32_MAX), &number)) number = 0;
  auto cached = std::make_unique<CMimeEntity>();
  cached->SetSequenceNumber(int(number));
  // Names on disk ignore letter case; the copy must be of this very uid.
  if (!LoadMessageCacheToRead(*cached, m_serverCache.GetFolders().current.GetPath(), uid) ||
      GetMessageKey(*cached).Compare(uid) != 0) {
    return nullptr;
  }
  return cached;
}

void CMailServer::RunLoginWait() {
  // The work is cleared before it runs, so a later call does nothing.
  if (std::function<void()> work = std::exchange(m_loginWait, nullptr)) work();
}

void CMailServer::MarkRead(CMimeEntity& message) {
  m_serverCache.MarkReadInServerList(message);
}

bool CMailServer::ReadReplyChar(char expected, CString& line) {
  CString reply;
  if (!m_reader.ReadLine(reply)) return false;
  line = reply;
  return !line.IsEmpty() && line[0] == expected;
}

bool CMailServer::ExpectReplyChar(char expected) {
  CString line;
  return ReadReplyChar(expected, line);
}

bool CMailServer::ReadReplyPrefix(const char* prefix, int length, CString& line) {
  CString reply;
  if (!m_reader.ReadLine(reply)) return false;
  line = reply;
  // For example, prefix "+OK" with length 3 matches "+ok ready"; a line shorter than length is
  // refused.
  if (!prefix || length < 0 || line.GetLength() < length || int(std::strlen(prefix)) < length) {
    return false;
  }
  return sjis::CompareNoCase(line.c_str(), size_t(length), prefix, size_t(length)) == 0;
}

bool CMailServer::SendCommand(const char* format, ...) {
  // Once a bound of the exchange is exceeded, no command goes out.
  if (!m_socket.IsValid() || !format || ExchangeEnded()) return false;
  CString line;
  va_list args;
  va_start(args, format);
  line.FormatV(format, args);
  va_end(args);
  return SendLineText(m_socket.Get(), line);
}

bool CMailServer::SendCommands(const std::vector<CString>& lines) {
  if (!m_socket.IsValid() || ExchangeEnded()) return false;
  return SendLineTexts(m_socket.Get(), lines);
}
