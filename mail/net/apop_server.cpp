/*
 * Logs in with APOP: the greeting's timestamp and the password make an MD5 digest that goes out
 * with the user name, and the server's OK completes the login.
 */
#include "mail/net/apop_server.h"

#include "base/result_codes.h"
#include "mail/net/apop_digest.h"
#include "mail/net/pop3_commands.h"
#include "mail/net/protocol_argument.h"

int CApopServer::Login(const char* user, const char* password) {
  // Checked before anything is read from the server.
  if (!IsSafeProtocolArgument(user) || !IsSafeProtocolArgument(password)) {
    return E_AUTHENTICATION;
  }
  CString greeting;
  if (!AcceptGreeting(greeting)) return E_LOGIN;
  CString timestamp;
  if (!GetTimestamp(greeting, timestamp)) return E_SERVERTYPE;
  if (!SendCommand(QN_POP3_APOP, user, MakeApopDigest(timestamp, password).c_str())) {
    return E_LOGIN;
  }
  RunLoginWait();
  if (!ExpectOk()) return E_AUTHENTICATION;
  SetLoggedIn(true);
  return RESULT_SUCCESS;
}
