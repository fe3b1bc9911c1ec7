// The name a downloaded message is saved under: its subject and ".eml", as
// mail programs name a saved message.
#pragma once
#include "platform/cstring.h"

class CMimeEntity;

// The decoded subject (code page 932), cut at a character boundary to a
// length every file system takes, with ".eml"; "message.eml" without one.
CString DownloadFileName(CMimeEntity& message);
