#include "mail/net/pop3_server.h"

#include "base/result_codes.h"
#include "mail/mime/mime_entity.h"
#include "mail/net/pop3_commands.h"
#include "mail/net/protocol_argument.h"
#include "mail/store/local_mail_store.h"
#include "mail/store/message_list.h"

CPop3Server::CPop3Server(const char* host, int configuredPort, BOOL keepOnServer)
    : CLocalMirrorServer(pop3::kService, pop3::kDefaultPort, host, configuredPort),
      m_localHost(CString(host).CompareNoCase("localhost") == 0),
      m_keepOnServer(keepOnServer) {
  // Unique ids tell letter case apart.
  SetKeyMatch(KeyMatch::kExact);
}

CPop3Server::~CPop3Server() = default;

int CPop3Server::Login(const char* user, const char* password) {
  // Refused before the dialogue: such a text would end the command line early.
  if (!IsSafeProtocolArgument(user) || !IsSafeProtocolArgument(password)) {
    return E_AUTHENTICATION;
  }
  CString greeting;
  if (!AcceptGreeting(greeting)) return E_LOGIN;
  if (!SendCommand(QN_POP3_USER, user)) return E_LOGIN;
  if (!ExpectOk()) return E_AUTHENTICATION;
  if (!SendCommand(QN_POP3_PASS, password)) return E_LOGIN;
  if (!ExpectOk()) return E_AUTHENTICATION;
  SetLoggedIn(true);
  return RESULT_SUCCESS;
}

BOOL CPop3Server::Quit() {
  if (!m_connected) return FALSE;
  m_connected = false;
  return SendCommand(QN_POP3_QUIT) && ExpectOk();
}

bool CPop3Server::AcceptGreeting(CString& greeting) {
  if (!ReadReplyPrefix(pop3::kOk, pop3::kOkLength, greeting)) return false;
  SetConnected(true);
  return true;
}

bool CPop3Server::ExpectOk() {
  CString line;
  return ExpectOk(line);
}

bool CPop3Server::ExpectOk(CString& line) {
  return ReadReplyPrefix(pop3::kOk, pop3::kOkLength, line);
}

bool CPop3Server::ReaderBroken() {
  return GetReader().GetLastStatus() != net::IoStatus::kOk;
}

bool CPop3Server::ReadListing(std::vector<CString>& lines, long most) {
  lines.clear();
  CString line;
  while (ReadReplyLine(line)) {
    if (line.CompareNoCase(pop3::kEndLine) == 0) return true;
    // Lines past the count the server announced name no message.
    if (most < 0 || long(lines.size()) < most) lines.push_back(line);
  }
  return false;
}

bool CPop3Server::ReadIdListing(std::vector<CString>& ids, long most) {
  std::vector<CString> lines;
  if (!ReadListing(lines, most)) return false;
  ids.clear();
  for (const CString& line : lines) {
    int blank = line.Find(' ');
    if (blank >= 0) ids.push_back(line.Mid(blank + 1));
  }
  return true;
}

bool CPop3Server::ReadMessageLines(CMimeEntity& entity) {
  CString line;
  size_t held = 0;
  while (ReadReplyLine(line)) {
    if (line.CompareNoCase(pop3::kEndLine) == 0) {
      entity.FinishParse();
      return true;
    }
    // Whatever size the listing gave, no more than the cap is held.
    held += size_t(line.GetLength()) + 2;
    if (held > GetReader().GetMessageCap()) {
      GetReader().Exceed(CSocketReader::Limit::kSize);
      return false;
    }
    const bool stuffed = line.GetLength() >= 2 && line[0] == '.' && line[1] == '.';
    if (stuffed) {
      entity.FeedLine(line.c_str() + 1, size_t(line.GetLength() - 1));
    } else {
      entity.FeedLine(line.str());
    }
  }
  return false;
}
