// The CRAM-MD5 login of the IMAP4 client: the password never goes out, only
// its HMAC-MD5 over the server's challenge.
#include <cstring>

#include "base/hmac_md5.h"
#include "base/result_codes.h"
#include "base/socket_utils.h"
#include "mail/mime/base64.h"
#include "mail/net/imap4_command.h"
#include "mail/net/imap4_commands.h"
#include "mail/net/imap4_reply.h"
#include "mail/net/imap4_server.h"

namespace {

// The answer to a "+ challenge" line: base64 of "user digest".
CString CramMd5Answer(const std::string& line, const char* user, const char* password) {
  size_t at = line.find('+') + 1;
  if (at < line.size() && line[at] == ' ') ++at;
  CString challenge;
  Base64Decode(line.c_str() + at, int(line.size() - at), challenge);
  char digest[33];
  HmacMd5Hex(digest, challenge.c_str(), size_t(challenge.GetLength()), password,
             std::strlen(password));
  CString answer = CString(user) + " " + digest;
  CString encoded;
  Base64Encode(answer.c_str(), answer.GetLength(), encoded);
  return encoded;
}

}  // namespace

int CImap4Server::AuthenticateCramMd5(const char* user, const char* password) {
  if (!Send(CImap4Command(NextTag(), imap4::kAuthenticate).Atom(imap4::kCramMd5))) return E_LOGIN;
  bool answered = false;
  CImap4Response response;
  while (response.Read(m_reader)) {
    if (response.HasTag(m_tag)) return response.IsOk(m_tag) ? RESULT_SUCCESS : E_AUTHENTICATION;
    if (!response.IsContinuation()) continue;
    // One challenge only: a second one is cancelled.
    CString reply = answered ? CString("*") : CramMd5Answer(response.Line(), user, password);
    answered = true;
    if (!SendLineText(m_socket.Get(), reply)) return E_LOGIN;
    RunLoginWait();
  }
  return E_AUTHENTICATION;
}
