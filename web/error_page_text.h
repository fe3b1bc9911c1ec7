// The text the bare error page shows for a result code.
#pragma once
#include "platform/cstring.h"

// The code's text from message.ini in the installation folder; the built-in
// text when the folder is unknown or the file gives none; "" for a code
// without any text.
CString GetErrorPageText(int code);
