#include "mail/net/mail_server.h"

#include <cstdarg>
#include <cstring>

#include "base/directory_tree.h"
#include "base/file_utils.h"
#include "base/path_utils.h"
#include "base/result_codes.h"
#include "base/socket_utils.h"
#include "mail/store/mailbox_name.h"
#include "platform/confined_path.h"
#include "platform/sjis.h"

CMailServer::CMailServer(const char* service, int defaultPort, const char* host, int configuredPort)
    : port_(GetServicePort(service, "tcp", defaultPort, configuredPort)),
      connected_(FALSE),
      loggedIn_(FALSE) {
  SetHost(host);
}

CMailServer::CMailServer(const char* host) : port_(0), connected_(FALSE), loggedIn_(FALSE) {
  SetHost(host);
}

CMailServer::~CMailServer() = default;

void CMailServer::SetHost(const char* host) {
  socket_.Reset();
  reader_.Attach(INVALID_SOCKET);
  connected_ = FALSE;
  loggedIn_ = FALSE;
  hostName_.Empty();
  address_.Empty();
  if (IsDottedAddress(host)) {
    address_ = host;
    GetHostNameByAddress(host, hostName_);
  } else {
    hostName_ = host;
    if (host && *host) GetHostAddress(host, address_);
  }
}

int CMailServer::OpenConnection(BOOL reservedPort) {
  socket_.Reset(OpenSocket());
  if (!socket_.IsValid()) return E_SOCKETOPEN;
  const CString& peer = address_.IsEmpty() ? hostName_ : address_;
  if (!ConnectSocket(socket_.Get(), peer, port_, reservedPort)) return E_SOCKETCONNECT;
  reader_.Attach(socket_.Get());
  return RESULT_SUCCESS;
}

int CMailServer::Connect() {
  return OpenConnection(FALSE);
}

int CMailServer::Disconnect() {
  if (loggedIn_) EndLogin();
  if (connected_) Quit();
  return RESULT_SUCCESS;
}

BOOL CMailServer::EndLogin() {
  BOOL was = loggedIn_;
  loggedIn_ = FALSE;
  return was;
}

int CMailServer::CountNewMessages() {
  return 0;
}

BOOL CMailServer::Quit() {
  BOOL was = connected_;
  connected_ = FALSE;
  return was;
}

BOOL CMailServer::SetUserFolders(const CFolderLocation& root, const CFolderLocation& cache) {
  const CString& name = address_.IsEmpty() ? hostName_ : address_;
  if (!SetRootFolders(root, name, TRUE)) return FALSE;
  cacheFolders_.root = cache;
  cacheFolders_.storeRoot = CFolderLocation::Join(cache, name);
  cacheFolders_.current = cacheFolders_.storeRoot;
  const CString& path = cacheFolders_.storeRoot.GetPath();
  return IsDirectory(path) || CreateDirectoryTree(path, fsys::Visibility::kServed);
}

// The cache follows the mail folder: a mailbox is a folder in both trees.
int CMailServer::OpenMailbox(const char* name) {
  if (!name || !*name) {
    if (cacheFolders_.storeRoot.GetPath().IsEmpty()) return E_NOMAILBOX;
    int result = CMailStore::OpenMailbox(nullptr);
    if (result == RESULT_SUCCESS) cacheFolders_.current = cacheFolders_.storeRoot;
    return result;
  }
  CFolderLocation cacheFolder;
  int result =
      ResolveMailboxFolder(cacheFolders_.storeRoot, name, fsys::Visibility::kServed, cacheFolder);
  if (result != RESULT_SUCCESS) return result;
  result = CMailStore::OpenMailbox(name);
  if (result != RESULT_SUCCESS) return result;
  cacheFolders_.current = cacheFolder;
  serverListPath_ = JoinPath(cacheFolder.GetPath(), kServerListName);
  return RESULT_SUCCESS;
}

BOOL CMailServer::ReadReplyChar(char expected, CString& line) {
  CString reply;
  if (!reader_.ReadLine(reply)) return FALSE;
  line = reply;
  return !line.IsEmpty() && line[0] == expected;
}

BOOL CMailServer::ExpectReplyChar(char expected) {
  CString line;
  return ReadReplyChar(expected, line);
}

BOOL CMailServer::ReadReplyPrefix(const char* prefix, int length, CString& line) {
  CString reply;
  if (!reader_.ReadLine(reply)) return FALSE;
  line = reply;
  if (!prefix || length < 0 || line.GetLength() < length || int(std::strlen(prefix)) < length) {
    return FALSE;
  }
  return sjis::CompareNoCase(line.c_str(), size_t(length), prefix, size_t(length)) == 0;
}

BOOL CMailServer::SendCommand(const char* format, ...) {
  if (!socket_.IsValid() || !format) return FALSE;
  CString line;
  va_list args;
  va_start(args, format);
  line.FormatV(format, args);
  va_end(args);
  return SendLineText(socket_.Get(), line);
}
