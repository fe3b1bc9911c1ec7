/*
 * Runs the plain dialogue of a POP3 session: the USER/PASS login after an +OK greeting, QUIT, and
 * the reading of +OK replies, multi-line listings and messages. Login resets m_pipelining to
 * unknown, so each session asks CAPA again. ReadIdListing builds on ReadListing. ReadMessageLines
 * turns one multi-line reply into a message entity and, when asked, a header entity.
 */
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
  m_pipelining = -1;
  if (!SendCommand(QN_POP3_USER, user)) return E_LOGIN;
  if (!ExpectOk()) return E_AUTHENTICATION;
  if (!SendCommand(QN_POP3_PASS, password)) return E_LOGIN;
  RunLoginWait();
  if (!ExpectOk()) return E_AUTHENTICATION;
  SetLoggedIn(true);
  return RESULT_SUCCESS;
}

bool CPop3Server::SendQuit() {
  return SendCommand(QN_POP3_QUIT);
}

BOOL CPop3Server::Quit() {
  if (!m_connected) return FALSE;
  m_connected = false;
  // QUIT is not sent again when m_quitSent shows it already went out, but its +OK is still read. A
  // second Quit returns FALSE.
  return (m_quitSent || SendQuit()) && ExpectOk();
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
    // A line without a blank yields no id, so ids can be fewer than lines.
    if (blank >= 0) ids.push_back(line.Mid(blank + 1));
  }
  return true;
}

bool CPop3Server::ReadMessageLines(CMimeEntity& entity, CMimeEntity* header) {
  // One line's storage serves the whole message.
  std::string line;
  size_t held = 0;
  // Body lines the header entry still takes; -1 while in the header.
  int headerBodyLines = -1;
  while (GetReader().ReadLine(line)) {
    if (line == pop3::kEndLine) {
      entity.FinishParse();
      if (header) header->FinishParse();
      return true;
    }
    // Whatever size the listing gave, no more than the cap is held.
    held += line.size() + 2;
    if (held > GetReader().GetMessageCap()) {
      GetReader().Exceed(CSocketReader::Limit::kSize);
      return false;
    }
    // Only a leading ".." loses a dot; a lone "." has already ended the message above.
    const bool stuffed = line.size() >= 2 && line[0] == '.' && line[1] == '.';
    const char* text = line.data() + (stuffed ? 1 : 0);
    const size_t length = line.size() - (stuffed ? 1 : 0);
    entity.FeedLine(text, length);
    // Feeding to the header stops at 0. The blank line sets 1, so exactly one body line follows.
    // For header lines, a blank line, "first" and "second", the header gets everything up to and
    // including "first".
    if (header && headerBodyLines != 0) {
      header->FeedLine(text, length);
      if (headerBodyLines > 0) {
        --headerBodyLines;
      } else if (length == 0) {
        headerBodyLines = 1;
      }
    }
  }
  // The reader failed before the end line, so both entities are left unfinished.
  return false;
}
