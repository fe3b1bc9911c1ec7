/*
 * Fills a factory's APOP and USER/PASS entries with builders. Each builder is a lambda that owns
 * its own copy of the spool root, hands that root to every client it makes, and returns the client
 * as a CMailServer.
 */
#include "mail/net/pop3_client_builders.h"

#include <string>

#include "mail/net/apop_server.h"
#include "mail/net/pop3_server.h"

namespace {

template <class Client>
CMailClientFactory::PopBuilder Builder(const std::string& spoolRoot) {
  return [spoolRoot](const char* host, int port, bool keepOnServer) {
    auto client = std::make_unique<Client>(host, port, keepOnServer);
    client->SetLocalSpoolRoot(spoolRoot.c_str());
    return std::unique_ptr<CMailServer>(std::move(client));
  };
}

}  // namespace

void AddPop3Clients(CMailClientFactory& factory, const char* localSpoolRoot) {
  // A null root becomes empty, which leaves local-server mode off.
  const std::string spoolRoot = localSpoolRoot ? localSpoolRoot : "";
  factory.apop = Builder<CApopServer>(spoolRoot);
  factory.pop3 = Builder<CPop3Server>(spoolRoot);
}
