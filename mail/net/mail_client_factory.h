// CMailClientFactory: how the protocol-detecting store and the POP3 login
// with automatic authentication build the client of each protocol. Each entry
// builds an unconnected client for a host and port, or none when that
// protocol is not available.
#pragma once
#include <functional>
#include <memory>

#include "mail/net/mail_server.h"
#include "platform/types.h"

// Default ports of the protocols.
constexpr int kPop2Port = 109;
constexpr int kPop3Port = 110;
constexpr int kImap4Port = 143;

struct CMailClientFactory {
  typedef std::function<std::unique_ptr<CMailServer>(const char* host, int port)> Builder;
  typedef std::function<std::unique_ptr<CMailServer>(const char* host, int port, bool keepOnServer)>
      PopBuilder;

  PopBuilder pop2;
  PopBuilder apop;  // POP3 proving the password by APOP
  PopBuilder pop3;  // POP3 with USER and PASS
  Builder imap4;

  // Each protocol's own port: the protocol-detecting store sends a protocol
  // that is not the configured port's to its own port, so that no server
  // ever receives the password in a protocol it does not speak.
  int pop2Port = kPop2Port;
  int pop3Port = kPop3Port;
  int imap4Port = kImap4Port;
};

// The clients of this system.
const CMailClientFactory& DefaultMailClientFactory();
