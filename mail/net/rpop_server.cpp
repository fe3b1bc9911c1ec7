/*
 * A POP3 client that logs in by name alone: the password argument is never sent, and nothing is
 * opened unless the installation enabled RPOP.
 */
#include "mail/net/rpop_server.h"

#include "base/result_codes.h"
#include "mail/net/pop3_commands.h"
#include "mail/net/protocol_argument.h"

int CRpopServer::Connect() {
  if (!m_enabled) return E_SERVERAUTH;
  return OpenConnection(true);
}

int CRpopServer::Login(const char* user, const char* password) {
  if (!m_enabled) return E_SERVERAUTH;
  // Checked before the greeting is read, so a name holding CR or LF never reaches the server.
  if (!IsSafeProtocolArgument(user)) return E_AUTHENTICATION;
  CString greeting;
  if (!AcceptGreeting(greeting)) return E_LOGIN;
  if (!SendCommand(QN_POP3_USER, user)) return E_LOGIN;
  // A refusal is an authentication error; a failed send is a login error.
  if (!ExpectOk()) return E_AUTHENTICATION;
  if (!SendCommand(QN_POP3_RPOP, user)) return E_LOGIN;
  if (!ExpectOk()) return E_AUTHENTICATION;
  SetLoggedIn(true);
  return RESULT_SUCCESS;
}
