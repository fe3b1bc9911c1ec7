/*
 * Builds IMAP4 clients set up with a spool root and an authentication type, and wraps that as a
 * factory builder with automatic authentication.
 */
#include "mail/net/imap4_client_builder.h"

#include <string>

std::unique_ptr<CImap4Server> MakeImap4Client(const char* host, int port,
                                              const char* localSpoolRoot, int authType) {
  auto client = std::make_unique<CImap4Server>(host, port);
  client->SetLocalSpoolRoot(localSpoolRoot);
  client->SetAuthType(authType);
  return client;
}

CMailClientFactory::Builder Imap4ClientBuilder(const char* localSpoolRoot) {
  // Copied and captured by value, so the builder does not depend on the caller's pointer; null
  // becomes empty.
  const std::string spoolRoot = localSpoolRoot ? localSpoolRoot : "";
  return [spoolRoot](const char* host, int port) -> std::unique_ptr<CMailServer> {
    return MakeImap4Client(host, port, spoolRoot.c_str(), CImap4Server::kAutoAuth);
  };
}
