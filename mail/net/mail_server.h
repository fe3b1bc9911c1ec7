// CMailServer: a mail store behind a connection to a mail server. It adds the
// connection (socket, reply-line reader, connected and logged-in states) and
// the server cache that follows its mailbox selection. The clients of each
// protocol derive from it.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "mail/net/exchange_limits.h"
#include "mail/net/socket_reader.h"
#include "mail/store/mail_store.h"
#include "mail/store/server_cache.h"
#include "platform/cstring.h"
#include "platform/socket.h"
#include "platform/types.h"

class CMailServer : public CMailStore {
 public:
  // The port is the configured one when not 0, else the system's entry for
  // the service over tcp, else the default port.
  CMailServer(const char* service, int defaultPort, const char* host, int configuredPort);
  // The host alone, port 0 (the protocol-detecting store).
  explicit CMailServer(const char* host);
  ~CMailServer() override;

  // The server cache follows the selection.
  int OpenMailbox(const char* name) override;
  // The saved list of a mailbox, read ahead of its selection without
  // asking the server (see CServerCache::PreviewServerList). The selection
  // that must follow replaces it.
  std::shared_ptr<const CSavedListView> PreviewServerList(const char* name) {
    return m_serverCache.PreviewServerList(name);
  }
  // The message of this uid as the cache of the selected mailbox holds it:
  // nothing is asked of the server and nothing is written, not even its read
  // mark (MarkRead). Null without a uid or a cached copy of that very uid.
  virtual std::unique_ptr<CMimeEntity> GetCachedMessage(const char* seqNo, const char* uid);
  // The saved list's entry of the message becomes read.
  virtual void MarkRead(CMimeEntity& message);

  // 0, 6 (E_SOCKETOPEN) or 7 (E_SOCKETCONNECT).
  virtual int Connect();
  // Ends the login when logged in, then quits when connected; 0.
  virtual int Disconnect();
  // Disconnect in two halves where the protocol allows: this ends the login
  // and sends the closing command, and Disconnect then reads the server's
  // answer, so the caller can do other work while the server answers. A
  // client without SendQuit leaves it all to Disconnect.
  virtual void BeginDisconnect();
  virtual int Login(const char* user, const char* password) = 0;
  // Work for the caller while the server checks the password: a client
  // that can runs it once, after the password went out and before the
  // answer is read; any other never runs it. The work must not use the
  // connection.
  void SetLoginWait(std::function<void()> work) { m_loginWait = std::move(work); }
  // True when selecting a mailbox and reading what the store saved never
  // ask the server (a server with one mailbox, mirrored locally).
  virtual bool SelectsLocally() const { return false; }
  // Clears the logged-in state; the state it had.
  virtual bool EndLogin();
  virtual int CountNewMessages();
  // Clears the connected state; the state it had. Clients send their
  // protocol's closing command first.
  virtual BOOL Quit();
  // root: the user's folder; cache: its cache folder, handed to the server
  // cache. The store's folders are named after the server's address (its
  // host name when the address is unknown); false when that name is refused
  // or a folder cannot be made.
  virtual BOOL SetUserFolders(const CFolderLocation& root, const CFolderLocation& cache);

  // The bounds of every exchange from here on, and of the one under way
  // (its deadline counts from the connection).
  virtual void SetExchangeLimits(const CExchangeLimits& limits);
  // The first store write that failed (see CMailStore), else the bound the
  // exchange exceeded: 63 (E_SERVERTIMEOUT) for its deadline or a silent
  // server, 64 (E_MAILTOOLARGE) for a message beyond the cap.
  int TakeWriteFailure() override;

  // Marks the socket invalid and clears both states; a dotted address keeps
  // that text as address and takes its reverse name as host name, a name is
  // looked up for its address.
  void SetHost(const char* host);
  // Opens and connects the socket (from a reserved local port when asked).
  int OpenConnection(bool reservedPort);

  // Reply lines: true when a line was read and it begins as expected. A
  // line that cannot be read (closed, silent, endless) is a refused reply.
  bool ReadReplyChar(char expected, CString& line);
  bool ExpectReplyChar(char expected);
  // The first length characters equal the prefix's, ASCII case ignored.
  bool ReadReplyPrefix(const char* prefix, int length, CString& line);
  // One raw reply line.
  bool ReadReplyLine(CString& line) { return m_reader.ReadLine(line); }
  CSocketReader& GetReader() { return m_reader; }
  // Past a bound of the exchange nothing more is sent: no command, and no
  // deletion or QUIT that would commit one.
  bool ExchangeEnded() const { return m_reader.GetExceededLimit() != CSocketReader::Limit::kNone; }
  // One command line; a line holding CR, LF or NUL is refused unsent.
  bool SendCommand(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Command lines sent together in one write (pipelining); none is sent when
  // any holds CR, LF or NUL.
  bool SendCommands(const std::vector<CString>& lines);

  // The host as configured, and the dotted address connected to.
  const CString& GetHostName() const { return m_hostName; }
  const CString& GetAddress() const { return m_address; }
  WORD GetPort() const { return m_port; }  // network byte order
  SOCKET GetSocket() const { return m_socket.Get(); }
  bool IsConnected() const { return m_connected; }
  bool IsLoggedIn() const { return m_loggedIn; }
  const CServerCache& GetServerCache() const { return m_serverCache; }

 protected:
  // Sends the protocol's closing command ahead of Quit; true when sent.
  virtual bool SendQuit() { return false; }
  // The caller's login wait, once; nothing when none was given.
  void RunLoginWait();
  void SetConnected(bool connected) { m_connected = connected; }
  void SetLoggedIn(bool loggedIn) { m_loggedIn = loggedIn; }

  CString m_hostName;
  CString m_address;
  WORD m_port;
  net::SocketHandle m_socket;
  CSocketReader m_reader;
  bool m_connected;
  bool m_loggedIn;
  bool m_quitSent = false;  // the closing command went ahead: Quit reads its answer
  CServerCache m_serverCache;
  CExchangeLimits m_limits;
  std::function<void()> m_loginWait;
};
