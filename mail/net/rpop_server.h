// CRpopServer: the POP3 client whose server trusts the reserved local port
// the connection comes from; no password is sent. That proves nothing about
// the person at the browser, so the installation must allow it (qnshare.ini
// EnableRpop=TRUE); otherwise nothing is opened and every step gives 10.
#pragma once
#include "mail/net/pop3_server.h"

class CRpopServer : public CPop3Server {
 public:
  CRpopServer(const char* host, int configuredPort, BOOL keepOnServer, bool enabled = false)
      : CPop3Server(host, configuredPort, keepOnServer), m_enabled(enabled) {}

  // From a local port below 1024; 10 (E_SERVERAUTH) when RPOP is not allowed.
  int Connect() override;
  // USER, then RPOP with the same name: 0, 8, 10 or 12.
  int Login(const char* user, const char* password) override;

 private:
  bool m_enabled;
};
