// The display title of a mailbox: the user's title list when the user has a
// mailbox.ini, else the fixed Japanese titles of the standard mailboxes.
#pragma once
#include "platform/collections.h"
#include "platform/cstring.h"

// One entry of the title list: "name,title" (the whole text as both when it
// has no comma).
struct CMailboxTitle {
  explicit CMailboxTitle(const CString& entry);

  CString Name;
  CString Title;
};

// A name a title entry can hold: a mailbox name (IsValidMailboxName)
// without ',', which ends the name part of an entry. Every command that
// gives a mailbox a name asks here, so that no entry can be misread.
bool IsTitledMailboxName(const char* name);

// The fixed title of inbox, outbox, outgoing, draft and trash (names compared
// ignoring ASCII case); the name itself for any other mailbox.
void GetStandardMailboxTitle(const char* mailbox, CString& title);
// The title of the first entry whose name equals the mailbox ignoring ASCII
// case; the mailbox name itself when none does.
void FindMailboxTitle(const char* mailbox, CString& title, const CStringList& titles);
