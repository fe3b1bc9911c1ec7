// The user's signatures: the entries of the Signature setting name text files
// in the user's own folder (users\<user>).
#pragma once
#include "platform/cstring.h"

class CCommonInformation;
class CUserProfile;

// Appends the file of entry index (from 0) of the user's Signature list to
// text: "\n" first when text is not empty, then each line of the file
// followed by "\n". Nothing is appended for an index outside the list, an
// empty entry, an entry that is absolute, names a drive or holds a "." or
// ".." component, a file outside the user's folder (also through a link),
// a missing or unreadable file, or a binary one.
void AppendSignature(const CCommonInformation& information, const char* userName,
                     const CUserProfile& settings, int index, CString& text);
