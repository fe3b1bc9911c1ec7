// CImap4Server: the mail store of an IMAP4rev1 server (RFC 3501). Every
// mailbox is the server's; the user's folders only hold, per mailbox, the
// cache folder with the messages that were shown and the copy of the last
// message list. Commands are tagged A0001, A0002, ...; each reply is read up
// to the line with its own tag, literals read by their byte count.
//
// Sequence numbers and UIDs from requests must be digits, so that no request
// can widen a STORE or EXPUNGE to other messages; a deletion expunges only
// the message it flagged where the server can (UIDPLUS).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mail/net/imap4_mailbox_name.h"
#include "mail/net/mail_server.h"
#include "platform/cstring.h"
#include "platform/types.h"

class CImap4Command;
class CImap4Response;
class CMessageList;
class CMimeEntity;

class CImap4Server : public CMailServer {
 public:
  // How Login proves the password.
  enum AuthType {
    kAutoAuth = 0,     // CRAM-MD5 when offered, else (or when refused) LOGIN
    kCramMd5Only = 3,  // never the password in clear
    kLoginOnly = 4,
  };

  CImap4Server(const char* host, int configuredPort);
  ~CImap4Server() override;

  void SetAuthType(int type) { m_authType = type; }
  int GetAuthType() const { return m_authType; }
  // The folder in which an IMAP4 server on this machine keeps its message
  // files. Local mode (XFILENAME) needs the host "localhost" and this folder;
  // only files inside it are ever read. Empty: the mode is off.
  void SetLocalSpoolRoot(const char* root) { m_spoolRoot = root ? root : ""; }
  bool IsLocalMode() const { return m_localHost && !m_spoolRoot.IsEmpty(); }
  // The server's capabilities (the last CAPABILITY reply), ASCII case ignored.
  bool HasCapability(const char* word) const;
  const CString& GetTag() const { return m_tag; }

  int OpenMailbox(const char* name) override;
  std::unique_ptr<CMailboxList> GetMailboxTree() override;
  BOOL MakeMailbox(const char* name) override;
  BOOL DeleteMailbox(const char* name) override;
  BOOL ChangeMailboxName(const char* oldName, const char* newName) override;
  BOOL EmptyMailbox(const char* name) override;
  std::unique_ptr<CMessageList> GetMessageList() override;
  std::unique_ptr<CMimeEntity> GetMessage(const char* seqNo, const char* uid) override;
  BOOL DeleteMessage(const char* seqNo, const char* uid) override;
  BOOL CopyMessage(const char* seqNo, const char* uid, const char* target, bool move) override;

  // 0, 8 (E_LOGIN: no greeting, or a command not sent), 11
  // (E_SERVERVERSION: no IMAP4rev1), 10 (E_SERVERAUTH: no way to log in the
  // authentication type allows is offered) or 12 (E_AUTHENTICATION: refused).
  int Login(const char* user, const char* password) override;
  int CountNewMessages() override;
  BOOL Quit() override;
  // The store root is not created: mailboxes live on the server.
  BOOL SetUserFolders(const CFolderLocation& root, const CFolderLocation& cache) override;
  // Messages are kept in the cache alone.
  const CFolderLocation& GetMessageFileRoot() const override {
    return m_serverCache.GetFolders().root;
  }

 protected:
  typedef std::function<void(const CImap4Response&)> DataHandler;
  bool SendQuit() override;

  // The next tag, A0001 first, Z9999 followed by A0000.
  const CString& NextTag();
  // Sends the command, its literals when the server asks for them; false
  // when it could not be sent or the server refused it before the end.
  bool Send(const CImap4Command& command);
  // Reads up to the tag of the last command; untagged responses go to the
  // handler. True for its OK.
  bool ReadTaggedReply(const DataHandler& onData = nullptr);
  bool Run(const CImap4Command& command, const DataHandler& onData = nullptr);

  // Login.
  bool ReadCapability();
  int AuthenticateCramMd5(const char* user, const char* password);
  int LoginPlain(const char* user, const char* password);

  // Mailboxes.
  bool EncodeName(const char* name, CString& wire);
  // The user's namespace, asked once per connection.
  const CImap4Namespace& Namespace();
  bool AskNamespace(CImap4Namespace& space);
  bool AskDelimiter(char& delimiter);
  bool ListMailboxes(const char* pattern, CMailboxList& list);
  int GetMessageCount(const CString& wire);
  // The cache folder of a mailbox and everything in it.
  void RemoveMailboxCache(const char* name);

  // Messages.
  bool FetchMessageList(CMessageList& list);
  // The saved list brought up to date; false when it cannot be trusted (another
  // UIDVALIDITY, an older list text) or the server did not answer. changed:
  // whether anything came or went.
  bool RefreshMessageList(CMessageList& list, bool& changed);
  bool SyncListedUids(CMessageList& list, int64_t lastUid,
                      std::vector<std::unique_ptr<CMimeEntity>>& fresh);
  // List entries of a UID set, those above `above` only, at most `most` in all.
  bool FetchListEntries(const std::string& uids, int64_t above, long most,
                        std::vector<std::unique_ptr<CMimeEntity>>& entries);
  // Every UID of the selected mailbox, ascending.
  bool SearchAllUids(std::vector<int64_t>& uids);
  std::unique_ptr<CMimeEntity> LoadCachedMessage(const char* uid, int seqNo);
  std::unique_ptr<CMimeEntity> FetchMessage(const char* seqNo, const char* uid);
  void SaveMessage(CMimeEntity& message, const char* uid);
  bool CopyToMailbox(const char* uid, const char* target);
  BOOL RemoveMessage(const char* uid);
  bool StoreFlags(const char* uid, char sign, const char* flag);
  bool Expunge(const char* uid);

  // Local mode.
  bool ParseXfilenameList(CMessageList& list);
  std::unique_ptr<CMimeEntity> ReadXfilenameMessage(const char* uid, int seqNo);

 private:
  // Untagged responses every command may bring: the message count.
  void NoteMailboxSize(const CImap4Response& response);
  // "* OK [UIDVALIDITY n] ..." and "* OK [UIDNEXT n] ..." of a SELECT.
  void NoteSelectCodes(const CImap4Response& response);
  static int64_t CodeNumber(const CImap4Response& response, const char* code);

  unsigned m_tagCounter = 0;
  CString m_tag;
  int m_authType = kAutoAuth;
  std::vector<CString> m_capabilities;
  bool m_hasNamespace = false;
  bool m_localHost;
  CString m_spoolRoot;
  bool m_namespaceKnown = false;
  CImap4Namespace m_namespace;
  bool m_selected = false;
  long m_exists = 0;          // messages in the selected mailbox
  int64_t m_uidValidity = 0;  // of the selected mailbox; 0: not given
  int64_t m_uidNext = 0;      // the same
};
