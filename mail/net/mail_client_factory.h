// CMailClientFactory: how the protocol-detecting store and the POP3 login
// with automatic authentication build the client of each protocol. Each entry
// builds an unconnected client for a host and port, or none when that
// protocol is not available.
#pragma once
#include <functional>
#include <memory>

#include "mail/net/mail_server.h"
#include "platform/types.h"

struct CMailClientFactory {
  typedef std::function<std::unique_ptr<CMailServer>(const char* host, int port)> Builder;
  typedef std::function<std::unique_ptr<CMailServer>(const char* host, int port, bool keepOnServer)>
      PopBuilder;

  Builder pop2;
  PopBuilder apop;  // POP3 proving the password by APOP
  PopBuilder pop3;  // POP3 with USER and PASS
  Builder imap4;
};

// The clients of this system.
const CMailClientFactory& DefaultMailClientFactory();

// Default ports of the protocols.
constexpr int kPop2Port = 109;
constexpr int kPop3Port = 110;
constexpr int kImap4Port = 143;
