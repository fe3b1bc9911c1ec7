// The IMAP4 client's connection: tags, sending commands, reading replies to
// their tag, the login, the selection and the logout.
#include "mail/net/imap4_server.h"

#include <cstdio>
#include <cstring>

#include "base/result_codes.h"
#include "base/socket_utils.h"
#include "mail/net/imap4_command.h"
#include "mail/net/imap4_commands.h"
#include "mail/net/imap4_mailbox_name.h"
#include "mail/net/imap4_reply.h"
#include "mail/net/protocol_argument.h"
#include "mail/store/mailbox_name.h"
#include "platform/decimal.h"
#include "platform/sjis.h"

// m_localHost is true only when the host text is "localhost" in any letter case; IsLocalMode needs
// it together with a spool root.
CImap4Server::CImap4Server(const char* host, int configuredPort)
    : CMailServer(imap4::kService, imap4::kDefaultPort, host, configuredPort),
      m_localHost(CString(host).CompareNoCase("localhost") == 0) {
  // UIDs are numbers; their texts compare exactly.
  SetKeyMatch(KeyMatch::kExact);
}

CImap4Server::~CImap4Server() = default;

// The letter is 'A' plus the counter divided by 10000, the digits are the remainder. The first
// call gives A0001, 10000 gives B0000 and 259999 gives Z9999. 260000 has a letter index of 26,
// above 'Z' minus 'A' (25), so the counter resets to 0 and the tag is A0000. The tag is at most
// six bytes with its terminator, which fits the buffer.
const CString& CImap4Server::NextTag() {
  ++m_tagCounter;
  if (m_tagCounter / 10000 > unsigned('Z' - 'A')) m_tagCounter = 0;
  char tag[8];
  std::snprintf(tag, sizeof tag, "%c%04u", char('A' + m_tagCounter / 10000), m_tagCounter % 10000);
  m_tag = tag;
  return m_tag;
}

bool CImap4Server::HasCapability(const char* word) const {
  for (const CString& capability : m_capabilities) {
    if (capability.CompareNoCase(word) == 0) return true;
  }
  return false;
}

bool CImap4Server::Send(const CImap4Command& command) {
  if (!command.IsSendable() || !m_socket.IsValid() || ExchangeEnded()) return false;
  const std::vector<std::string>& lines = command.Lines();
  const std::vector<std::string>& literals = command.Literals();
  // Lines and literals alternate: line i is followed by literal i while one is left. The line
  // after the last literal ends the loop through the break.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!SendLineText(m_socket.Get(), CString(lines[i]))) return false;
    if (i == literals.size()) break;
    // The server asks for the literal's bytes; its tagged reply refuses them.
    CImap4Response response;
    // Untagged responses read while waiting for the continuation are dropped here, so they neither
    // reach a handler nor update m_exists.
    do {
      if (!response.Read(m_reader) || response.HasTag(m_tag)) return false;
    } while (!response.IsContinuation());
    if (!SendAll(m_socket.Get(), literals[i].data(), literals[i].size())) return false;
  }
  return true;
}

// For "* 3 EXISTS" the items are "3" and "EXISTS", so m_exists becomes 3. Each EXPUNGE lowers the
// count by one but never below 0, whatever number it carries.
void CImap4Server::NoteMailboxSize(const CImap4Response& response) {
  const CImap4Items& items = response.Items();
  if (items.size() < 2 || items[0].kind != CImap4Item::kAtom) return;
  int64_t number = 0;
  if (!decimal::Parse(items[0].text.c_str(), decimal::DigitsOnly(0, INT32_MAX), &number)) return;
  if (items[1].IsAtom("EXISTS")) m_exists = long(number);
  if (items[1].IsAtom("EXPUNGE") && m_exists > 0) --m_exists;
}

// The number of the response code `code` ("[NAME ") in the line, or 0.
int64_t CImap4Server::CodeNumber(const CImap4Response& response, const char* code) {
  const std::string& line = response.Line();
  const size_t length = std::strlen(code);
  // Every '[' in the line is tried against the code text. The first one that matches decides the
  // result, and later occurrences are not tried. With wholeText off, parsing stops at the ']', so
  // "[UIDNEXT 4392]" gives 4392. The range starts at 1, so 0 can only mean absent or unreadable.
  for (size_t at = line.find('['); at != std::string::npos; at = line.find('[', at + 1)) {
    if (line.size() - at < length ||
        sjis::CompareNoCase(line.c_str() + at, length, code, length) != 0) {
      continue;
    }
    // The number ends at the ']'.
    decimal::Rules rules = decimal::DigitsOnly(1, 4294967295LL);
    rules.wholeText = false;
    int64_t value = 0;
    return decimal::Parse(line.c_str() + at + length, rules, &value) ? value : 0;
  }
  return 0;
}

void CImap4Server::NoteSelectCodes(const CImap4Response& response) {
  // A response without a code leaves the earlier value alone. OpenMailbox zeroes both fields
  // before SELECT, so they stay 0 when the server never sends the codes.
  if (const int64_t validity = CodeNumber(response, imap4::kUidValidity)) m_uidValidity = validity;
  if (const int64_t next = CodeNumber(response, imap4::kUidNext)) m_uidNext = next;
}

// Continuations and lines carrying another tag are skipped. Each untagged line updates the message
// count before the handler sees it. A failed read returns false.
bool CImap4Server::ReadTaggedReply(const DataHandler& onData) {
  CImap4Response response;
  while (response.Read(m_reader)) {
    if (response.HasTag(m_tag)) return response.IsOk(m_tag);
    if (!response.IsUntagged()) continue;
    NoteMailboxSize(response);
    if (onData) onData(response);
  }
  return false;
}

bool CImap4Server::Run(const CImap4Command& command, const DataHandler& onData) {
  return Send(command) && ReadTaggedReply(onData);
}

// The stored list is replaced only by an OK reply that names at least one atom; otherwise the
// earlier capabilities stay. m_hasNamespace is recomputed from the new list.
bool CImap4Server::ReadCapability() {
  std::vector<CString> words;
  bool ok = Run(CImap4Command(NextTag(), imap4::kCapability), [&](const CImap4Response& r) {
    const CImap4Items& items = r.Items();
    if (items.empty() || !items[0].IsAtom(imap4::kCapability)) return;
    for (size_t i = 1; i < items.size(); ++i) {
      if (items[i].kind == CImap4Item::kAtom) words.emplace_back(items[i].text);
    }
  });
  if (!ok || words.empty()) return false;
  m_capabilities = std::move(words);
  m_hasNamespace = HasCapability(imap4::kNamespaceCapability);
  return true;
}

int CImap4Server::Login(const char* user, const char* password) {
  // Refused before the dialogue: such a text would end the command line early.
  if (!IsSafeProtocolArgument(user) || !IsSafeProtocolArgument(password)) return E_AUTHENTICATION;
  // The greeting must be untagged and must not be BYE. Only then is the session marked connected.
  CImap4Response greeting;
  if (!greeting.Read(m_reader) || !greeting.IsUntagged() || greeting.Items().empty() ||
      greeting.Items()[0].IsAtom("BYE")) {
    return E_LOGIN;
  }
  SetConnected(true);
  if (!ReadCapability() || !HasCapability(imap4::kImap4rev1)) return E_SERVERVERSION;
  const bool cramOffered = HasCapability(imap4::kAuthCramMd5);
  int result = E_SERVERAUTH;
  // With kCramMd5Only and no AUTH=CRAM-MD5 offered, the result stays E_SERVERAUTH and nothing is
  // sent. In auto mode a refused CRAM-MD5 falls back to LOGIN unless LOGINDISABLED is advertised.
  if (m_authType == kCramMd5Only) {
    if (cramOffered) result = AuthenticateCramMd5(user, password);
  } else if (m_authType == kLoginOnly || !cramOffered) {
    result = LoginPlain(user, password);
  } else {
    result = AuthenticateCramMd5(user, password);
    if (result != RESULT_SUCCESS && !HasCapability(imap4::kLoginDisabled)) {
      result = LoginPlain(user, password);
    }
  }
  if (result != RESULT_SUCCESS) return result;
  SetLoggedIn(true);
  // The capabilities after the login can differ (UIDPLUS, NAMESPACE).
  ReadCapability();
  return RESULT_SUCCESS;
}

int CImap4Server::LoginPlain(const char* user, const char* password) {
  if (HasCapability(imap4::kLoginDisabled)) return E_SERVERAUTH;
  CImap4Command command(NextTag(), imap4::kLogin);
  command.String(user).String(password);
  // A command that cannot be sent, such as one with a refused argument, counts as an
  // authentication failure before anything goes out.
  if (!command.IsSendable()) return E_AUTHENTICATION;
  if (!Send(command)) return E_LOGIN;
  RunLoginWait();
  return ReadTaggedReply() ? RESULT_SUCCESS : E_AUTHENTICATION;
}

int CImap4Server::OpenMailbox(const char* name) {
  if (m_folders.storeRoot.GetPath().IsEmpty() || !m_serverCache.HasFolders()) return E_NOMAILBOX;
  // Closing always resets the selection and folders, even when the server refuses the close. The
  // refusal shows only in the returned E_NOMAILBOX.
  if (!name || !*name) {
    // Only a selected mailbox is left. UNSELECT where offered: CLOSE also
    // expunges what other clients flagged deleted.
    const char* command = HasCapability(imap4::kUnselect) ? imap4::kUnselect : imap4::kClose;
    const bool closed = !m_selected || Run(CImap4Command(NextTag(), command));
    m_selected = false;
    m_folders.current = m_folders.storeRoot;
    m_currentMailbox.Empty();
    m_serverCache.SelectRoot();
    return closed ? RESULT_SUCCESS : E_NOMAILBOX;
  }
  CString wire;
  if (!IsValidMailboxName(name) || !EncodeName(name, wire)) return E_NOMAILBOX;
  // These are cleared before SELECT so that nothing from the previous mailbox survives into the
  // new one.
  m_exists = 0;
  m_uidValidity = 0;
  m_uidNext = 0;
  // A failed SELECT leaves no mailbox selected.
  m_selected = Run(CImap4Command(NextTag(), imap4::kSelect).String(wire),
                   [&](const CImap4Response& r) { NoteSelectCodes(r); });
  if (!m_selected) return E_NOMAILBOX;
  // Only a mailbox the server has gets a cache folder.
  CFolderLocation cacheFolder;
  if (m_serverCache.PrepareMailbox(name, cacheFolder) != RESULT_SUCCESS) return E_NOMAILBOX;
  m_folders.current = CFolderLocation::Join(m_folders.storeRoot, name);
  m_currentMailbox = name;
  m_serverCache.SelectMailbox(cacheFolder);
  return RESULT_SUCCESS;
}

bool CImap4Server::SendQuit() {
  return Send(CImap4Command(NextTag(), imap4::kLogout));
}

BOOL CImap4Server::Quit() {
  if (!m_connected) return FALSE;
  m_connected = false;
  // m_connected is cleared first, so a second Quit returns FALSE at once. When LOGOUT was already
  // sent, only its tagged reply is read.
  return (m_quitSent || SendQuit()) && ReadTaggedReply();
}

BOOL CImap4Server::SetUserFolders(const CFolderLocation& root, const CFolderLocation& cache) {
  // The server address, when set, names the user's folders ahead of the host name.
  const CString& name = m_address.IsEmpty() ? m_hostName : m_address;
  if (!SetRootFolders(root, name, false)) return FALSE;
  return m_serverCache.SetFolders(cache, name);
}
