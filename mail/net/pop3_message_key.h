// The key of a POP3 message in the local inbox: the server's unique id (or
// its Message-Id without UIDL), made safe to name the message file. Bytes a
// file name cannot hold, and '%' itself, become "%XX", so two different ids
// never share a key and every id can be kept, whatever the server sends.
#pragma once
#include "platform/cstring.h"

CString MakePop3Key(const char* serverId);
