/*
 * Sets up the POP2 client and runs the opening and closing of its session. Login checks the HELO
 * arguments and then waits for the '+' greeting. It sends HELO and stores the count from the '#'
 * reply in m_messageCount, which is the upper message number for every fetch walk. Quit clears
 * m_connected before sending, so QUIT goes out at most once per connection.
 */
#include "mail/net/pop2_server.h"

#include <cstring>

#include "base/result_codes.h"
#include "mail/net/pop2_commands.h"
#include "mail/net/protocol_argument.h"
#include "mail/store/local_mail_store.h"
#include "mail/store/message_list.h"
#include "platform/decimal.h"

namespace {

// HELO splits its arguments at blanks: a user or password holding one (or
// none at all) would be read as other arguments.
bool IsHeloArgument(const char* text) {
  return text && *text && IsSafeProtocolArgument(text) && !std::strpbrk(text, " \t");
}

}  // namespace

CPop2Server::CPop2Server(const char* host, int configuredPort, BOOL keepOnServer)
    : CLocalMirrorServer(pop2::kService, pop2::kDefaultPort, host, configuredPort),
      m_messageCount(0),
      m_keepOnServer(keepOnServer) {}

CPop2Server::~CPop2Server() = default;

int CPop2Server::Login(const char* user, const char* password) {
  // Reset first, so after any failed login the walks over 1..m_messageCount take no step.
  m_messageCount = 0;
  if (!IsHeloArgument(user) || !IsHeloArgument(password)) return E_SERVERAUTH;
  CString line;
  if (!ReadReplyChar(pop2::kOk, line)) return E_LOGIN;
  SetConnected(true);
  if (!SendCommand(QN_POP2_HELO, user, password)) return E_LOGIN;
  if (!ReadReplyChar(pop2::kCount, line)) return E_AUTHENTICATION;
  // The +1 skips the '#'; a reply "#3" gives a count of 3.
  m_messageCount = long(decimal::ToInt64(line.c_str() + 1));
  SetLoggedIn(true);
  return RESULT_SUCCESS;
}

BOOL CPop2Server::Quit() {
  if (!m_connected) return FALSE;
  m_connected = false;
  return SendCommand(QN_POP2_QUIT) && ExpectReplyChar(pop2::kOk);
}
