// The text of one mailbox in From, To, Cc and Reply-To: "Name <address>".
#pragma once
#include "platform/cstring.h"

// The address alone without a name. A name holding Japanese text is encoded
// whole, specials and all (readers do not decode encoded words inside a
// quoted string); any other name holding specials is quoted, so a comma in
// it does not make two mailboxes.
CString FormatMailbox(const CString& name, const CString& address);
// An entry as the user gave it ("Name <addr>", "\"Name\" <addr>",
// "addr (Name)" or a bare address), rebuilt by FormatMailbox.
CString FormatAddressEntry(const char* entry);
