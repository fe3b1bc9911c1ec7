// Edits of a user's mailbox title list (mailbox.ini, section Mailbox): each
// entry is "name,title", or the name alone for a mailbox that shows its
// name. Names and titles compare ignoring the case of ASCII letters only.
#pragma once
#include "platform/collections.h"
#include "platform/cstring.h"
#include "platform/types.h"

// Gives name the title (its name again when title is empty): every entry
// of the name goes and one new entry is appended at the end. FALSE, with
// the list as it was, when the mailbox shows that title already or another
// mailbox shows it.
BOOL SetMailboxTitleEntry(CStringList& titles, const char* name, const char* title);

// The entries of oldName name newName instead, keeping their titles and
// places; true when one changed.
bool RenameTitleEntries(CStringList& titles, const char* oldName, const char* newName);
