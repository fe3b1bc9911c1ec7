// The session operations of the login extension, on a request's user
// context: the gate against a second login, the creation or renewal of the
// session record after the mail server accepted the password, the clean-up
// at logout, and the password check of a forced logout. Each reads and
// rewrites access.ini under the user's session lock.
#pragma once
#include "platform/cstring.h"
#include "platform/types.h"

class CHttpServerContext;
class CUserContext;

class CLoginSession {
 public:
  explicit CLoginSession(CUserContext& context) : m_context(context) {}

  // true when the login may go on: no usable session of the user is live.
  // A live session of this very client (same address, browser, user name and
  // password) refuses too, and its idle time is extended. Otherwise the
  // context's error becomes 24.
  bool CheckDuplicateLogin(CHttpServerContext* ctxt, const char* loginName, const char* password);

  // Logs in to the mail server (the password check), prepares the user's
  // folders and files and writes the record; with renew a live session of
  // this client keeps its login time and digest. The context's error and
  // digest are set.
  bool CreateSession(CHttpServerContext* ctxt, const char* password, bool renew);

  // Empties trash (when the user asks for it) and purges the cache when a
  // mail store is open, then deletes the record. Always true.
  bool CloseSession();
  // Deletes the record; the error becomes 0. Always true.
  bool DeleteSessionFile();
  // true when the password is the one the record keeps; otherwise the error
  // becomes 27 after a short delay that slows down guessing.
  bool CheckSessionPassword(const char* password);

 private:
  CUserContext& m_context;
};
