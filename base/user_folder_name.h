// The folder that holds what belongs to one login name, under users and under
// the working folder. Every distinct name, byte for byte, has its own: the
// file layer's case-insensitive lookup and the many-to-one code page 932 to
// UTF-8 conversion must never lead one account into another's folder.
//
// A name whose CP932 bytes come back unchanged from their UTF-8 form and that
// holds no capital ASCII letter is its own folder name ("carol", "山田"). A
// folder made under any other name before this rule existed ("Carol") is
// still found by exactly that name. Every other name (capitals, the NEC code
// of a character that also has a JIS code, codes without a Unicode mapping),
// and a plain name whose folder is missing while one differing only in case
// is there, lives in an escaped folder: ':' (never part of a login name, so
// no plain name can look like one), then the name's bytes with a-z, 0-9, '-',
// '.' and '@' kept and every other byte written as '_' and two lower-case hex
// digits ("Carol" -> ":_43arol"). Escaped names hold no capital, so no two of
// them meet in a case-insensitive lookup either.
#pragma once
#include "platform/cstring.h"

// The CP932 name of loginName's folder inside parent (a path of the file
// layer); the folder need not exist. present, when given, tells whether the
// folder named was found.
CString UserFolderName(const char* parent, const char* loginName, bool* present = nullptr);

// The same rule for any other name whose spellings must never share a
// folder (the cache folder of each level of an IMAP4 mailbox name), but a
// name with capitals is its own folder name while no other-case twin of it
// is there ("Work", then ":work" for a later "work").
CString ExactFolderName(const char* parent, const char* name);

// The escaped folder name of any login name.
CString EscapedUserFolderName(const char* loginName);

// The login name a folder name stands for: the escaped form decoded, or the
// name itself; false for an escaped form that no login name gives.
bool LoginNameOfFolder(const char* folderName, CString& loginName);
