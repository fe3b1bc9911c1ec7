// CUserContext: one request's view of a logged-in user: the user's settings,
// the session check against the session record (with its idle time-out and
// the refresh of the access time), and the user's mail store, opened with the
// password the record keeps. Destroying it ends the mail-server session.
#pragma once
#include <functional>
#include <memory>

#include "platform/cstring.h"
#include "platform/types.h"
#include "web/session_key.h"
#include "web/store_lock.h"

class CAccessProfile;
class CCommonInformation;
class CHttpServerContext;
class CMailServer;
class CUserInformation;
struct SessionRequest;

class CUserContext {
 public:
  // information is not owned and must outlive the context. The error is 15
  // when the user cannot be made, else the user's error (0, 15 or 18).
  CUserContext(CCommonInformation* information, const char* loginName);
  virtual ~CUserContext();
  CUserContext(const CUserContext&) = delete;
  CUserContext& operator=(const CUserContext&) = delete;

  int GetError() const { return m_nError; }
  void SetError(int code) { m_nError = code; }
  CCommonInformation* GetInformation() const { return m_pInformation; }
  CUserInformation* GetUser() const { return m_pUser.get(); }
  // users\<login name> and its access.ini; empty unless the user was made.
  const CString& GetUserFolder() const { return m_strUserFolder; }
  const CString& GetAccessPath() const { return m_strAccessPath; }
  // The digest of the record, from the last session check or session creation.
  const CString& GetDigest() const { return m_strDigest; }
  void SetDigest(const char* digest) { m_strDigest = digest; }
  // The open mail store; null until one is opened.
  CMailServer* GetStore() const { return m_pStore.get(); }

  // The session holds for this request: the record exists (else 25), both of
  // its digests equal the given one (else 24) and it is not idle too long
  // (else 26); the record's access time is then refreshed when it is no
  // longer current (else 15, as a login whose record cannot be written). The
  // check runs under the user's shared session lock, the refresh alone. The
  // error is set.
  bool CheckSession(CHttpServerContext* ctxt, const char* userName, const char* digest);
  // 26 when the record's idle time ran out; otherwise refreshes and saves
  // the record unless its access time is still current
  // (IsAccessTimeCurrent): 0, or 15 when it cannot be saved. The caller
  // holds the user's session lock.
  int CheckTimeout(CAccessProfile& record);

  // Opens the mail store with the password kept in the record (as the
  // session check of this request found it, when there was one).
  bool OpenMailStore();
  // The same under the shared store lock, for a request that only reads what
  // the store saved: it must call ReopenMailStore before anything could be
  // written (a list to fetch, a folder to make).
  bool OpenMailStoreToRead();
  // Work the request can do while the mail server checks the password at
  // the next opening of the store: it runs with the store's folders set,
  // and only for a store read under the shared lock (see
  // CMailServer::SetLoginWait). It may not run at all.
  void SetLoginWait(std::function<void()> work) { m_loginWait = std::move(work); }
  bool IsStoreShared() const { return m_storeLockMode == CFileLock::Mode::kShared; }
  // The mail server is sent its closing command now; its answer is read
  // when the context goes, so the request can work meanwhile.
  void BeginClosingMailStore();
  // Ends the store's session and lock, then opens the store again under the
  // exclusive lock; the mailbox selected before is not selected again.
  bool ReopenMailStore();
  // The store factory: creates, connects and logs in the client for the
  // user's receive settings; the code is returned and kept as the error.
  int ConnectMailStore(const char* loginName, const char* accountName, const char* password);
  // Selects a mailbox of the open store (none: the default one); 13 without
  // a store.
  bool OpenMailbox(const char* mailbox);

  // The server key of the installation, loaded on first use; null when it
  // cannot be read or made.
  const CSessionKey* GetSessionKey();

 private:
  // One pass of the session check under the session lock taken in mode.
  // With refresh given, nothing is written and *refresh tells whether the
  // access time needs a refresh; without, CheckTimeout refreshes it.
  bool CheckRecord(const SessionRequest& request, CFileLock::Mode mode, bool* refresh);
  // 26 when the record's idle time ran out at now, else 0; *refresh as above.
  int CheckExpiry(const CAccessProfile& record, int64_t now, bool* refresh) const;
  std::unique_ptr<CMailServer> CreateMailClient(const char* accountName, const char* password);
  int LogInMailClient(const char* accountName, const char* password);
  bool SetStoreFolders();
  // Hands the login wait to the store when it is read under the shared
  // lock; the wait is used up either way.
  void ArrangeLoginWait();
  void CloseMailStore();

  int m_nError;
  CCommonInformation* m_pInformation;  // not owned
  std::unique_ptr<CUserInformation> m_pUser;
  CString m_strUserFolder;
  CString m_strAccessPath;
  CString m_strDigest;
  // The record's password once this request's session check has passed: the
  // store opens with it without reading the record again.
  CString m_strPassword;
  bool m_bPasswordKnown = false;
  CSessionKey m_key;
  // Held from the opening of the store until the context ends, after the store.
  std::unique_ptr<CStoreLock> m_storeLock;
  CFileLock::Mode m_storeLockMode = CFileLock::Mode::kExclusive;
  std::unique_ptr<CMailServer> m_pStore;
  std::function<void()> m_loginWait;
  bool m_bFoldersSet = false;  // by the login wait, for this store
};
