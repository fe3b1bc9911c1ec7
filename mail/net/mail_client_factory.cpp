#include "mail/net/mail_client_factory.h"

// Each protocol's client is added here as it is built.
const CMailClientFactory& DefaultMailClientFactory() {
  static const CMailClientFactory factory;
  return factory;
}
