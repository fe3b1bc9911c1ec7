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

  // TRUE when the login may go on: no usable session of the user is live.
  // A live session of this very client (same address, browser, user name and
  // password) refuses too, and its idle time is extended. Otherwise the
  // context's error becomes 24.
  BOOL CheckDuplicateLogin(CHttpServerContext* ctxt, const char* loginName, const char* password);

  // Logs in to the mail server (the password check), prepares the user's
  // folders and files and writes the record; with renew a live session of
  // this client keeps its login time and digest. The context's error and
  // digest are set.
  BOOL CreateSession(CHttpServerContext* ctxt, const char* password, BOOL renew);

  // Empties trash (when the user asks for it) and purges the cache when a
  // mail store is open, then deletes the record. Always TRUE.
  BOOL CloseSession();
  // Deletes the record; the error becomes 0. Always TRUE.
  BOOL DeleteSessionFile();
  // TRUE when the password is the one the record keeps; otherwise the error
  // becomes 27 after a short delay that slows down guessing.
  BOOL CheckSessionPassword(const char* password);

 private:
  CUserContext& m_context;
};
