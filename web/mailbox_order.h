// The order in which a page shows a mailbox list, from the user settings
// ShowInboxTop and SortMailbox: "inbox" first when asked, then the store's
// order (0), the special mailboxes first (2) or last (3) with the others by
// display title, or every mailbox by display title (any other value).
#pragma once
#include "mail/store/mail_store.h"
#include "platform/cstring.h"
#include "platform/types.h"

class CMailboxProfile;
class CTemplatePage;

// One entry with what its place depends on, worked out once per sort.
struct MailboxSortKey {
  const CMailboxEntry* pEntry = nullptr;
  CString strTitle;     // the display title
  int nSpecial = -1;    // row among inbox, outbox, outgoing, draft, trash; -1 for the others
  bool bInbox = false;  // named "inbox"
};

// The key of an entry; titles is the user's title table or null.
MailboxSortKey MakeMailboxSortKey(const CMailboxEntry& entry, const CMailboxProfile* titles);

// MailboxOrder: whether a goes before b. Entries that would each go before
// the other (two names of one special mailbox in different letter case)
// compare equal, so the order stays strict.
class CMailboxOrder {
 public:
  CMailboxOrder(bool showInboxTop, int sortMailbox)
      : m_bShowInboxTop(showInboxTop), m_nSortMailbox(sortMailbox) {}
  bool operator()(const MailboxSortKey& a, const MailboxSortKey& b) const;

 private:
  bool SpecialFirst(const MailboxSortKey& a, const MailboxSortKey& b, bool first) const;
  static bool TitleLess(const MailboxSortKey& a, const MailboxSortKey& b);

  bool m_bShowInboxTop;
  int m_nSortMailbox;
};

// Sorts the list in place with CMailboxOrder.
void SortMailboxList(CMailboxList& list, bool showInboxTop, int sortMailbox,
                     const CMailboxProfile* titles);

// The page keeps the list (which stays the caller's) and, when it has user
// settings that ask for an order, sorts it with the page's title table.
void AttachMailboxList(CTemplatePage& page, CMailboxList* list);
