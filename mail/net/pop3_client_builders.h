// The POP3 entries of a mail-client factory: APOP and USER/PASS clients.
// RPOP is never among them: it proves no password and is used only when the
// user chose it (and the installation allows it).
#pragma once
#include "mail/net/mail_client_factory.h"

// localSpoolRoot: the installation's LocalSpoolRoot (empty: no local-server
// mode); the builders keep their own copy.
void AddPop3Clients(CMailClientFactory& factory, const char* localSpoolRoot = "");
