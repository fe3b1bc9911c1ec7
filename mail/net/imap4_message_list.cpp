// The IMAP4 client's message list of the selected mailbox. The list saved by
// the last listing is trusted while the mailbox keeps its UIDVALIDITY: a
// refresh then asks only for the headers of UIDs above the last one listed,
// and learns of expunged messages from the message count, or where that does
// not add up, from the UIDs the server still has (UID SEARCH ALL).
#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/result_codes.h"
#include "mail/mime/mime_entity.h"
#include "mail/net/imap4_command.h"
#include "mail/net/imap4_commands.h"
#include "mail/net/imap4_fetch_items.h"
#include "mail/net/imap4_list_mark.h"
#include "mail/net/imap4_reply.h"
#include "mail/net/imap4_server.h"
#include "mail/store/message_key.h"
#include "mail/store/message_list.h"
#include "platform/decimal.h"

namespace {

int64_t UidOf(const CMimeEntity& entry) {
  int64_t uid = 0;
  const CString& key = GetMessageKey(entry);
  return decimal::Parse(key.c_str(), decimal::DigitsOnly(1, 4294967295LL), &uid) ? uid : 0;
}

// Ascending UIDs as an IMAP sequence set of ranges ("1:4,7,9:10").
std::string UidSet(const std::vector<int64_t>& uids) {
  std::string set;
  for (size_t i = 0; i < uids.size();) {
    size_t j = i;
    while (j + 1 < uids.size() && uids[j + 1] == uids[j] + 1) ++j;
    if (!set.empty()) set += ',';
    set += std::to_string(uids[i]);
    if (j > i) set += ':' + std::to_string(uids[j]);
    i = j + 1;
  }
  return set;
}

// UID order is the server's sequence order. A list already in that order,
// as a saved one is, keeps its order and only has its numbers set.
void NumberByUid(CMessageList& list) {
  CMessageList::Messages& messages = list.GetMessages();
  std::vector<std::pair<int64_t, size_t>> order;
  order.reserve(messages.size());
  for (size_t i = 0; i < messages.size(); ++i) order.emplace_back(UidOf(*messages[i]), i);
  if (!std::is_sorted(order.begin(), order.end())) {
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    CMessageList::Messages sorted;
    sorted.reserve(messages.size());
    for (const auto& entry : order) sorted.push_back(std::move(messages[entry.second]));
    messages.swap(sorted);
  }
  for (size_t i = 0; i < messages.size(); ++i) messages[i]->SetSequenceNumber(int(i + 1));
}

int64_t HighestUid(const CMessageList& list) {
  int64_t last = 0;
  for (int i = 0; i < list.GetCount(); ++i) last = std::max(last, UidOf(*list.GetAt(i)));
  return last;
}

}  // namespace

// No more entries than the mailbox held when the list was asked for: an
// endless answer grows no list (and the deadline ends it).
bool CImap4Server::FetchMessageList(CMessageList& list) {
  const long most = m_exists;
  CImap4Command command(NextTag(), imap4::kFetch);
  command.Atom(imap4::kAllMessages).Atom(imap4::kListItems);
  return Run(command, [&](const CImap4Response& r) {
    if (list.GetCount() >= most) return;
    std::unique_ptr<CMimeEntity> entry = MakeListEntry(r);
    if (entry) list.Append(std::move(entry));
  });
}

// "n:*" names at least the last message even when its UID is below n: only
// UIDs above `above` count.
bool CImap4Server::FetchListEntries(const std::string& uids, int64_t above, long most,
                                    std::vector<std::unique_ptr<CMimeEntity>>& entries) {
  CImap4Command command(NextTag(), imap4::kUidFetch);
  command.Atom(uids.c_str()).Atom(imap4::kListItems);
  return Run(command, [&](const CImap4Response& r) {
    if (long(entries.size()) >= most) return;
    std::unique_ptr<CMimeEntity> entry = MakeListEntry(r);
    if (entry && UidOf(*entry) > above) entries.push_back(std::move(entry));
  });
}

bool CImap4Server::SearchAllUids(std::vector<int64_t>& uids) {
  uids.clear();
  const long most = m_exists;
  const bool ok = Run(CImap4Command(NextTag(), imap4::kUidSearch).Atom(imap4::kSearchAll),
                      [&](const CImap4Response& r) {
                        const CImap4Items& items = r.Items();
                        if (items.empty() || !items[0].IsAtom(imap4::kSearch)) return;
                        for (size_t i = 1; i < items.size() && long(uids.size()) < most; ++i) {
                          const int64_t uid = NumberOf(&items[i]);
                          if (uid > 0) uids.push_back(uid);
                        }
                      });
  std::sort(uids.begin(), uids.end());
  uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
  return ok;
}

bool CImap4Server::RefreshMessageList(CMessageList& list, bool& changed) {
  changed = true;
  CImap4ListMark mark;
  if (m_uidValidity == 0 || !ParseListMark(list.GetListText(), mark) ||
      mark.uidValidity != m_uidValidity) {
    return false;
  }
  std::vector<std::unique_ptr<CMimeEntity>> fresh;
  // Every message has a UID below the UIDNEXT the SELECT named: at or below
  // the last one listed, nothing came that the list lacks unless the server
  // counts more messages than the list holds. The header items cost some
  // servers a pass over the mailbox even for the one message "n:*" names.
  const bool nothingAbove =
      m_uidNext > 0 && m_uidNext <= mark.lastUid + 1 && m_exists <= long(list.GetCount());
  const std::string above = std::to_string(mark.lastUid + 1) + ":*";
  if (!nothingAbove && !FetchListEntries(above, mark.lastUid, m_exists, fresh)) return false;
  // Nothing left and nothing was trimmed: the count alone shows it.
  const bool whole =
      mark.count == list.GetCount() && m_exists == long(list.GetCount()) + long(fresh.size());
  if (!whole && !SyncListedUids(list, mark.lastUid, fresh)) return false;
  changed = !whole || !fresh.empty();
  for (auto& entry : fresh) list.Append(std::move(entry));
  NumberByUid(list);
  return true;
}

// Drops what the server no longer has, and fetches what it has at or below
// the last UID but the list lacks.
bool CImap4Server::SyncListedUids(CMessageList& list, int64_t lastUid,
                                  std::vector<std::unique_ptr<CMimeEntity>>& fresh) {
  std::vector<int64_t> uids;
  if (!SearchAllUids(uids)) return false;
  const std::unordered_set<int64_t> present(uids.begin(), uids.end());
  CMessageList::Messages& messages = list.GetMessages();
  std::unordered_set<int64_t> listed;
  messages.erase(std::remove_if(messages.begin(), messages.end(),
                                [&](const std::unique_ptr<CMimeEntity>& m) {
                                  const int64_t uid = UidOf(*m);
                                  if (!present.count(uid) || listed.count(uid)) return true;
                                  listed.insert(uid);
                                  return false;
                                }),
                 messages.end());
  std::vector<int64_t> missing;
  for (int64_t uid : uids) {
    if (uid <= lastUid && !listed.count(uid)) missing.push_back(uid);
  }
  if (missing.empty()) return true;
  const long most = m_exists - long(list.GetCount()) - long(fresh.size());
  return most <= 0 || FetchListEntries(UidSet(missing), 0, most, fresh);
}

std::unique_ptr<CMessageList> CImap4Server::GetMessageList() {
  // Read before it is deleted: a failed listing leaves no list behind.
  auto saved = std::make_unique<CMessageList>();
  const bool haveSaved =
      m_selected && m_exists > 0 && !IsLocalMode() && m_serverCache.LoadServerList(*saved);
  bool changed = true;
  const bool refreshed = haveSaved && RefreshMessageList(*saved, changed);
  // Nothing came or went: the saved copy is the list already.
  if (refreshed && !changed) return saved;
  m_serverCache.DeleteServerList();
  if (!m_selected) return nullptr;
  std::unique_ptr<CMessageList> list;
  if (m_exists > 0) {
    if (refreshed) {
      list = std::move(saved);
    } else {
      list = std::make_unique<CMessageList>();
      bool listed = IsLocalMode() && ParseXfilenameList(*list);
      if (!listed) {
        list->RemoveAll();
        if (!FetchMessageList(*list)) list.reset();
      }
    }
  }
  if (list && list->GetCount() == 0) list.reset();
  if (list) {
    list->SetListText(FormatListMark({HighestUid(*list), m_uidValidity, list->GetCount()}));
  }
  if (!m_serverCache.SaveServerList(list.get())) NoteWriteFailure(E_NOMAILBOX);
  return list;
}
