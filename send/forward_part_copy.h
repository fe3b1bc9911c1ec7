// An attachment of a forwarded message, ticked on the compose page, copied
// out of the user's message cache into a temporary file of the working
// folder. The page names it "type/subtype:path", the path relative to the
// cache folder ('\' and '/' separate); the path comes from the browser, so
// it must lead to a file inside that folder.
#pragma once
#include "platform/cstring.h"

class CCommonInformation;

// Copies the part to a new "QNS" file and appends its path to files and to
// names "message/rfc822" for a whole message, else the source's file name:
// 0, 18 (E_NOUSER) without a user name, 15 (E_INVALIDENV) for a value
// without ':', 17 (E_NOFILE) for a path that does not lead to a file inside
// the cache folder, 20 (E_WORKFOLDER), 21 (E_TEMPFILE), 23 (E_COPYFILE; no
// file is left then).
int CopyForwardAttachment(const CCommonInformation& information, const char* userName,
                          const char* cacheFolder, const char* value, CString& files,
                          CString& names);
