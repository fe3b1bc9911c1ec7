// The recipient fields with their address-book references expanded.
#pragma once
#include "platform/cstring.h"

class CRecipientLookup;

// Splits text at commas outside double quotes (pieces trimmed, empty and
// repeated ones dropped). An entry beginning with a double quote is a
// reference and is replaced by its expansion (one pair of enclosing quotes
// removed); other entries stay as they are. True with text the expanded
// entries joined by commas; false, with text the unresolved references as
// written, when any reference was not found.
bool ExpandRecipients(CRecipientLookup& lookup, CString& text);
