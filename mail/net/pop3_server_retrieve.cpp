// The new messages of a listing whose keys the server's UIDL gave: one LIST
// for their sizes, then one RETR each, which gives the list entry's header
// as well as the file. Where the server offers PIPELINING the RETRs go out a
// window at a time and the answers are read in order, so a round trip per
// message is not waited for.
#include <algorithm>
#include <unordered_map>

#include "mail/mime/mime_entity.h"
#include "mail/net/pop3_commands.h"
#include "mail/net/pop3_listing.h"
#include "mail/net/pop3_server.h"
#include "mail/store/message_list.h"
#include "platform/decimal.h"

namespace {

// Commands in flight at most: a few hundred bytes of commands, and enough
// answers under way that the server never waits for the next command.
constexpr size_t kRetrWindow = 16;
// No server names more capabilities than this; an endless answer ends there.
constexpr long kMaxCapabilities = 64;

}  // namespace

bool CPop3Server::OffersPipelining() {
  if (m_pipelining >= 0) return m_pipelining == 1;
  m_pipelining = 0;
  std::vector<CString> lines;
  // A server without CAPA refuses it: it offers nothing then.
  if (!SendCommand(QN_POP3_CAPA) || !ExpectOk() || !ReadListing(lines, kMaxCapabilities)) {
    return false;
  }
  for (const CString& line : lines) {
    const int blank = line.Find(' ');
    const CString name = blank < 0 ? line : line.Left(blank);
    if (name.CompareNoCase(pop3::kPipelining) == 0) m_pipelining = 1;
  }
  return m_pipelining == 1;
}

bool CPop3Server::ReadMessageSizes(std::vector<WantedMessage>& wanted, long most) {
  std::vector<CString> lines;
  if (!SendCommand(QN_POP3_LIST) || !ExpectOk() || !ReadListing(lines, most)) return false;
  std::unordered_map<long, long> sizes;
  for (const CString& line : lines) {
    long number = 0;
    CString rest;
    if (SplitListingLine(line, number, rest)) sizes[number] = long(decimal::ToInt64(rest));
  }
  for (WantedMessage& message : wanted) {
    auto found = sizes.find(message.number);
    if (found != sizes.end()) message.size = found->second;
  }
  return true;
}

bool CPop3Server::SendRetrs(const std::vector<WantedMessage>& wanted, size_t from, size_t to) {
  std::vector<CString> commands;
  for (size_t i = from; i < to; ++i) {
    CString command;
    command.Format(QN_POP3_RETR, wanted[i].number);
    commands.push_back(command);
  }
  return SendCommands(commands);
}

bool CPop3Server::TakeInWanted(CMessageList& list, std::vector<WantedMessage>& wanted, long most,
                               int& seqNo) {
  // Without sizes each message is still bounded by the cap as it is read.
  if (!ReadMessageSizes(wanted, most) && ReaderBroken()) return false;
  wanted.erase(std::remove_if(wanted.begin(), wanted.end(),
                              [&](const WantedMessage& m) { return !WithinCap(m.size); }),
               wanted.end());
  if (wanted.empty()) return false;
  const size_t window = wanted.size() > 1 && OffersPipelining() ? kRetrWindow : 1;
  size_t sent = std::min(window, wanted.size());
  if (!SendRetrs(wanted, 0, sent)) return false;
  bool added = false;
  for (size_t i = 0; i < wanted.size(); ++i) {
    // Topped up in one write once half the window is answered: the server
    // still has commands to answer, and gets a write per half window rather
    // than one per message.
    if (sent < wanted.size() && sent - i <= window / 2) {
      const size_t to = std::min(wanted.size(), i + window);
      if (!SendRetrs(wanted, sent, to)) break;
      sent = to;
    }
    const WantedMessage& m = wanted[i];
    if (!ExpectOk()) {
      // A refused RETR is one line; a broken stream ends the conversation.
      if (ReaderBroken()) break;
      continue;
    }
    auto message = std::make_unique<CMimeEntity>();
    auto header = std::make_unique<CMimeEntity>();
    message->SetSequenceNumber(seqNo);
    if (!ReadMessageLines(*message, header.get())) break;
    header->SetSize(int(m.size));
    if (KeepFetched(list, std::move(message), std::move(header), m.number, m.key, seqNo)) {
      added = true;
      ++seqNo;
    }
  }
  return added;
}
