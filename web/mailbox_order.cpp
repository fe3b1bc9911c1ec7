/*
 * Orders a mailbox list for display. AttachMailboxList reads the user's two settings and, when
 * they ask for an order, SortMailboxList builds one MailboxSortKey per entry, with its title and
 * special row worked out once. It sorts the keys with CMailboxOrder and then copies the entries
 * back in the new order. CMailboxOrder applies the inbox-on-top rule before the chosen sort mode.
 */
#include "web/mailbox_order.h"

#include <algorithm>
#include <vector>

#include "base/mailbox_profile.h"
#include "base/user_profile.h"
#include "platform/sjis.h"
#include "web/mailbox_title.h"
#include "web/template_page.h"

namespace {

// The row in this array is the special order: with special-first, inbox sorts before outbox, and
// so on down to trash.
const char* const kSpecialMailboxes[] = {"inbox", "outbox", "outgoing", "draft", "trash"};
constexpr int kSpecialCount = int(sizeof kSpecialMailboxes / sizeof kSpecialMailboxes[0]);

enum SortMailbox { kStoreOrder = 0, kSpecialFirst = 2, kSpecialLast = 3 };

int CompareNoCase(const CString& a, const CString& b) {
  return sjis::CompareNoCase(a.c_str(), size_t(a.GetLength()), b.c_str(), size_t(b.GetLength()));
}

int SpecialRow(const CString& name) {
  for (int i = 0; i < kSpecialCount; ++i) {
    if (CompareNoCase(name, kSpecialMailboxes[i]) == 0) return i;
  }
  return -1;
}

}  // namespace

MailboxSortKey MakeMailboxSortKey(const CMailboxEntry& entry, const CMailboxProfile* titles) {
  MailboxSortKey key;
  key.pEntry = &entry;
  key.nSpecial = SpecialRow(entry.Name);
  key.bInbox = key.nSpecial == 0;
  if (titles) {
    FindMailboxTitle(entry.Name, key.strTitle, titles->GetMailboxTitle());
  } else {
    GetStandardMailboxTitle(entry.Name, key.strTitle);
  }
  return key;
}

bool CMailboxOrder::operator()(const MailboxSortKey& a, const MailboxSortKey& b) const {
  // This decides only when exactly one of the two is inbox; otherwise the pair falls through to
  // the sort mode.
  if (m_bShowInboxTop && a.bInbox != b.bInbox) return a.bInbox;
  switch (m_nSortMailbox) {
    case kStoreOrder:
      return a.pEntry->Index < b.pEntry->Index;
    case kSpecialFirst:
      return SpecialFirst(a, b, true);
    case kSpecialLast:
      return SpecialFirst(a, b, false);
    default:
      return TitleLess(a, b);
  }
}

bool CMailboxOrder::SpecialFirst(const MailboxSortKey& a, const MailboxSortKey& b,
                                 bool first) const {
  const bool aSpecial = a.nSpecial >= 0;
  const bool bSpecial = b.nSpecial >= 0;
  // When exactly one is special, it goes before the other if first is true and after it if false.
  // For example, trash (row 4) comes before a mailbox named archive when first is true.
  if (aSpecial != bSpecial) return aSpecial == first;
  if (aSpecial) return a.nSpecial < b.nSpecial;
  return TitleLess(a, b);
}

bool CMailboxOrder::TitleLess(const MailboxSortKey& a, const MailboxSortKey& b) {
  return CompareNoCase(a.strTitle, b.strTitle) < 0;
}

void SortMailboxList(CMailboxList& list, bool showInboxTop, int sortMailbox,
                     const CMailboxProfile* titles) {
  std::vector<MailboxSortKey> keys;
  keys.reserve(list.size());
  for (const CMailboxEntry& entry : list) keys.push_back(MakeMailboxSortKey(entry, titles));
  // The keys hold pointers into list, so the list must stay untouched until every entry has been
  // copied out below.
  std::sort(keys.begin(), keys.end(), CMailboxOrder(showInboxTop, sortMailbox));
  CMailboxList sorted;
  sorted.reserve(list.size());
  for (const MailboxSortKey& key : keys) sorted.push_back(*key.pEntry);
  list.swap(sorted);
}

void AttachMailboxList(CTemplatePage& page, CMailboxList* list) {
  page.SetMailboxList(list);
  const CUserProfile* settings = page.GetUserProfile();
  if (!list || !settings) return;
  bool showInboxTop = settings->GetShowInboxTop();
  int sortMailbox = settings->GetSortMailbox();
  // When neither setting asks for an order, the list keeps the store's order and no sort is done.
  if (!showInboxTop && sortMailbox == kStoreOrder) return;
  SortMailboxList(*list, showInboxTop, sortMailbox, page.GetMailboxProfile());
}
