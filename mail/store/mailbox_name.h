// Names from outside that become paths inside a user's mail folders: mailbox
// names (from requests, from titles, from a server's list) and message keys
// (server ids and Message-Ids). Every place that joins one to a folder asks
// here first, so all of them refuse the same names.
#pragma once
#include "platform/types.h"

// true for a mailbox name of one or more components joined by '/': no empty,
// "." or ".." component, no component beginning with '.', no '\' (outside
// double-byte characters) or ':', no control byte, only complete double-byte
// characters, and no longer than kMaxMailboxName bytes.
bool IsValidMailboxName(const char* name);
// The same rule for one component (no '/'): a store's own folder name.
bool IsValidMailboxComponent(const char* name);

// true when the key can name a message file (the key followed by ".mbc") and
// its parts folder: one component, not "." or "..", no '\', '/', ':' or
// control byte, complete double-byte characters, and short enough for a file
// name on disk.
bool IsValidMessageKey(const char* key);

constexpr int kMaxMailboxName = 1024;

// The inbox and the trash (names compared ignoring ASCII case): the store
// keeps them, so they are never renamed or removed. Renaming a POP3 inbox
// would fetch every kept message again.
bool IsPermanentMailbox(const char* name);
