/*
 * Writes the receiving settings of the installation's _system level, which new users take, so they
 * read from the test dovecot over the given protocol.
 */
#include "tests/e2e/receive_account.h"

#include "platform/profile.h"
#include "tests/support/dovecot_fixture.h"

namespace e2e {

uint16_t PortFor(const ReceiveProtocol& protocol, const DovecotFixture& dovecot) {
  // Only the name "IMAP4" takes the IMAP port; any other protocol gets POP3's.
  return IsImap4(protocol) ? dovecot.ImapPort() : dovecot.Pop3Port();
}

bool PointNewUsersAt(const std::string& installDir, const ReceiveProtocol& protocol,
                     const DovecotFixture& dovecot) {
  const std::string ini = installDir + "/_default/_system/userinfo.ini";
  // port must outlive values, which keeps its c_str pointer.
  const std::string port = std::to_string(PortFor(protocol, dovecot));
  const ProfileKeyValue values[] = {
      {"RcvProtocol", protocol.name},
      {"RcvAuthType", protocol.authType},
      {"RcvServerName", "127.0.0.1"},
      {"RcvPortNumber", port.c_str()},
  };
  // The count 4 must match the entries of values.
  return WriteProfileStrings(ini.c_str(), "Settings", values, 4);
}

}  // namespace e2e
