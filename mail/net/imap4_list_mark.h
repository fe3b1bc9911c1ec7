// The list text of a saved IMAP4 message list: what a later refresh needs
// to trust the list and ask only for what changed. "last validity count":
// the highest UID listed, the mailbox's UIDVALIDITY and the number of
// entries as saved (a list trimmed since, by the cache purge, no longer
// matches the server's count).
#pragma once
#include <cstdint>

#include "platform/cstring.h"

struct CImap4ListMark {
  int64_t lastUid = 0;
  int64_t uidValidity = 0;
  int64_t count = 0;
};

CString FormatListMark(const CImap4ListMark& mark);
// false for anything but three decimal fields; an older list's text (the
// last UID alone) gives that UID and no validity.
bool ParseListMark(const char* text, CImap4ListMark& mark);
