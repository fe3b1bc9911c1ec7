// The mail server new users read from in the end-to-end tests: a private
// dovecot over POP3 or IMAP4. Suites that run over both take the protocol as
// their parameter; the test names end in the protocol's name.
#pragma once
#include <gtest/gtest.h>

#include <ostream>
#include <string>

class DovecotFixture;

namespace e2e {

struct ReceiveProtocol {
  const char* name;      // RcvProtocol: "POP3" or "IMAP4"
  const char* authType;  // RcvAuthType
};

inline constexpr ReceiveProtocol kPop3 = {"POP3", "NONE"};
inline constexpr ReceiveProtocol kImap4 = {"IMAP4", "NONE"};

inline bool IsImap4(const ReceiveProtocol& protocol) {
  return std::string(protocol.name) == "IMAP4";
}

// The dovecot port that answers the protocol.
uint16_t PortFor(const ReceiveProtocol& protocol, const DovecotFixture& dovecot);

// Points the _system level of the installation, which new users take, at
// the dovecot: RcvProtocol, RcvAuthType, RcvServerName and RcvPortNumber.
bool PointNewUsersAt(const std::string& installDir, const ReceiveProtocol& protocol,
                     const DovecotFixture& dovecot);

// "POP3", "IMAP4": the name each test of a parameterized suite ends in.
struct ProtocolName {
  std::string operator()(const ::testing::TestParamInfo<ReceiveProtocol>& info) const {
    return info.param.name;
  }
};

inline std::ostream& operator<<(std::ostream& out, const ReceiveProtocol& protocol) {
  return out << protocol.name << " " << protocol.authType;
}

}  // namespace e2e
