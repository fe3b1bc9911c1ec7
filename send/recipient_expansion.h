// The recipient fields with their address-book references expanded.
#pragma once
#include "platform/cstring.h"

class CRecipientLookup;

// Splits text at commas outside double quotes (pieces trimmed, empty and
// repeated ones dropped). An entry that is one quoted string is a reference
// and is replaced by its expansion (one pair of enclosing quotes removed);
// other entries, a quoted display name with an address among them, stay as
// they are. True with text the expanded
// entries joined by commas; false, with text the unresolved references as
// written, when any reference was not found.
bool ExpandRecipients(CRecipientLookup& lookup, CString& text);
