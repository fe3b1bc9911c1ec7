// The split of a mail address text into the address and the display name.
#pragma once
#include "platform/cstring.h"

// "Name <addr>", "addr (Name)", "\"Name\" <addr>" or a bare address; a quoted
// name loses its quotes and the backslashes of its quoted pairs. The
// outputs keep what the caller put in them unless the text supplies them.
void SplitMailAddress(const char* text, CString& address, CString& name);
