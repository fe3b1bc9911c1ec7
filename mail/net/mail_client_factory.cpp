#include "mail/net/mail_client_factory.h"

#include "mail/net/imap4_client_builder.h"

// Each protocol's client is added here as it is built.
const CMailClientFactory& DefaultMailClientFactory() {
  static const CMailClientFactory factory = [] {
    CMailClientFactory clients;
    clients.imap4 = Imap4ClientBuilder();
    return clients;
  }();
  return factory;
}
