// CApopServer: the POP3 client that proves the password with APOP (an MD5
// digest over the greeting's timestamp and the password) instead of sending it.
#pragma once
#include "mail/net/pop3_server.h"

class CApopServer : public CPop3Server {
 public:
  using CPop3Server::CPop3Server;

  // 0, 8 (E_LOGIN), 9 (E_SERVERTYPE: the greeting has no timestamp) or 12
  // (E_AUTHENTICATION).
  int Login(const char* user, const char* password) override;
};
