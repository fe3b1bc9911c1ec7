// The decoded texts a message list shows and sorts its rows by. Each is
// decoded on first use and kept in the message; a list file keeps them too,
// so that a list read back shows its rows without decoding a header again.
// A text whose header is missing stays empty and is looked up again.
#pragma once
#include "platform/cstring.h"

class CMimeEntity;

// The decoded Subject value.
const CString& GetRowSubjectText(CMimeEntity& message);
// The decoded From value, else the decoded Resent-From value.
const CString& GetRowFromText(CMimeEntity& message);
// The message's key, else its Message-Id without the angle brackets.
CString GetRowUid(const CMimeEntity& message);

// The same texts decoded with marked references where the geta mark would
// stand (see DecodeMimeHeader), for the page's HTML escape alone. A kept
// text serves where it has no geta mark; a marked text is computed each
// time and kept nowhere.
// The kept subject, or marked filled with the marked text where they differ.
const CString& GetRowMarkedSubject(CMimeEntity& message, CString& marked);
// The marked value of the header, else that of its Resent- form.
CString GetRowMarkedHeaderOrResent(const CMimeEntity& message, const char* name,
                                   const char* resentName);
// The From (else Resent-From) text.
CString GetRowMarkedFromText(CMimeEntity& message);
// The address of the From (else Resent-From) text, and its display name or,
// when it names nobody, its address again.
void GetRowMarkedSender(CMimeEntity& message, CString& address, CString& name);
