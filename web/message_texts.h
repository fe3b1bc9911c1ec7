// Texts of a received message that the list sorting and the page variables
// share. Each is computed on first use and kept in the message (a list file
// keeps the subject and sender, see list_row_texts.h); a text whose header is
// missing stays empty and is looked up again next time.
#pragma once
#include "platform/cstring.h"

class CMimeEntity;

// The decoded Subject value.
const CString& GetSubjectText(CMimeEntity& message);
// The decoded From value, else the decoded Resent-From value.
const CString& GetFromText(CMimeEntity& message);
// The address part of the From text.
const CString& GetFromAddress(CMimeEntity& message);
// The decoded value of the header, else that of its Resent- form.
CString GetHeaderOrResent(const CMimeEntity& message, const char* name, const char* resentName);

// What the page variables show: the same texts decoded with marked references
// where the geta mark would stand (see DecodeMimeHeader), for the page's HTML
// escape alone. A kept text serves where it has no geta mark; a marked text
// is computed each time and kept nowhere.
// The kept subject, or marked filled with the marked text where they differ.
const CString& GetMarkedSubject(CMimeEntity& message, CString& marked);
// The From (else Resent-From) text.
CString GetMarkedFromText(CMimeEntity& message);
// The address of the From (else Resent-From) text, and its display name or,
// when it names nobody, its address again.
void GetMarkedSender(CMimeEntity& message, CString& address, CString& name);
CString GetMarkedHeaderOrResent(const CMimeEntity& message, const char* name,
                                const char* resentName);

// A reader must see who really sent a message, not only the name the sender
// chose: each mailbox of a decoded address list as "Name <address>" (the
// address alone when it names nobody), joined with ", ".
CString FormatMailboxList(const CString& list);
