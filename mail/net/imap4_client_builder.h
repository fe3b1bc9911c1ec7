// The IMAP4 client as the client factory and the user context build it.
#pragma once
#include <memory>

#include "mail/net/imap4_server.h"
#include "mail/net/mail_client_factory.h"

// localSpoolRoot: the installation's LocalSpoolRoot (empty: no local mode);
// authType: a CImap4Server::AuthType.
std::unique_ptr<CImap4Server> MakeImap4Client(const char* host, int port,
                                              const char* localSpoolRoot, int authType);
// Automatic authentication.
CMailClientFactory::Builder Imap4ClientBuilder(const char* localSpoolRoot = "");
