/*
 * Builds the system's client table once and returns that same table on every call; only the pop2
 * and imap4 entries are filled here, and apop and pop3 stay empty.
 */
#include "mail/net/mail_client_factory.h"

#include "mail/net/imap4_client_builder.h"
#include "mail/net/pop2_server.h"

// Each protocol's client is added here as it is built.
const CMailClientFactory& DefaultMailClientFactory() {
  static const CMailClientFactory factory = [] {
    CMailClientFactory clients;
    clients.pop2 = [](const char* host, int port, bool keepOnServer) {
      // The derived pointer is converted to std::unique_ptr<CMailServer> so that the lambda's
      // return type matches PopBuilder.
      return std::unique_ptr<CMailServer>(std::make_unique<CPop2Server>(host, port, keepOnServer));
    };
    clients.imap4 = Imap4ClientBuilder();
    return clients;
  }();
  return factory;
}
