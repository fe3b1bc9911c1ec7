// Mailbox names between this system and an IMAP4 server. Here a name is
// Shift_JIS with '/' between levels; on the wire it is modified UTF-7 with
// the server's hierarchy delimiter between levels. A server name whose
// decoding would lose characters (ones code page 932 lacks) keeps its wire
// form, so that two such names never meet in one name and the name still
// leads back to the server's mailbox.
#pragma once
#include <string>

#include "platform/cstring.h"

// The wire form; false for a name one of whose levels holds the delimiter
// (it would name other levels on the server). delimiter 0: a flat server.
bool EncodeImapMailboxName(const char* name, char delimiter, CString& wire);
// The name of a server mailbox; false for one that is no valid mailbox name
// here (IsValidMailboxName) or one of whose levels holds a '/'.
bool DecodeImapMailboxName(const std::string& wire, char delimiter, CString& name);
