// Mailbox names between this system and an IMAP4 server. Here a name is
// Shift_JIS with '/' between levels; on the wire it is modified UTF-7 with
// the server's hierarchy delimiter between levels, behind the prefix of the
// user's own namespace (some servers keep every mailbox below "INBOX."). A
// server name whose decoding would lose characters (ones code page 932
// lacks) keeps its wire form, so that two such names never meet in one name
// and the name still leads back to the server's mailbox.
#pragma once
#include <string>
#include <vector>

#include "platform/cstring.h"

// Where the server keeps the user's mailboxes (NAMESPACE, RFC 2342): the
// prefix and delimiter of the personal namespace, and the prefixes of the
// others (other users', shared), whose names go to the server as they are.
struct CImap4Namespace {
  std::string prefix;
  char delimiter = '/';  // 0: a flat server
  std::vector<std::string> otherPrefixes;
};

// The wire form: the prefix, then the levels; the inbox is INBOX whatever the
// prefix. False for a name one of whose levels holds the delimiter (it would
// name other levels on the server).
bool EncodeImapMailboxName(const char* name, const CImap4Namespace& space, CString& wire);
// The name of a server mailbox listed with that delimiter, the personal
// prefix dropped; false for one that is no valid mailbox name here
// (IsValidMailboxName), one of whose levels holds a '/', or one whose name
// would not lead back to it.
bool DecodeImapMailboxName(const std::string& wire, char delimiter, const CImap4Namespace& space,
                           CString& name);
