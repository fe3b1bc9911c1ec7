// The user's folders and files at login: the user's folder itself for a new
// user, the sub-folders addrbook, htmlform and template, and the copies of
// the level's userinfo.ini, mailbox.ini and htmlform\default.css.
#pragma once
#include "platform/types.h"

class CUserInformation;

// Prepares everything a login needs; 0, or 15 (E_INVALIDENV: a known user's
// folder or a level file is missing), 22 (E_CREATEFOLDER) or 23 (E_COPYFILE).
// Folders and files made before a failing step stay.
int PrepareUserEnvironment(const CUserInformation& user);

// addrbook, htmlform and template under the user's folder, each kept or made;
// true when all three exist.
bool PrepareUserFolders(const CUserInformation& user);

// 0 when either file is missing or both were last written in the same
// second, -1 when a is older, 1 when a is newer.
int CompareFileTimes(const char* a, const char* b);
