// The user's working folder: the folder named after the user inside the
// installation's working folder, where a send keeps the temporary files of
// its attachments. A request without a user name uses "unknown".
#pragma once
#include "platform/cstring.h"

class CCommonInformation;
class CFile;

// The folder's path; false for a user name that cannot be one folder name.
bool GetUserWorkFolder(const CCommonInformation& information, const char* userName,
                       CString& folder);
// The same, made with its parents when missing: 0, or 20 (E_WORKFOLDER)
// when it cannot be named or made.
int MakeUserWorkFolder(const CCommonInformation& information, const char* userName,
                       CString& folder);
// A new "QNS" file in it for one attachment on its way out, open for
// writing: 0, 20 (E_WORKFOLDER) or 21 (E_TEMPFILE). "QNS" files a day old,
// which a killed send left, are removed first.
int CreateWorkFile(const CCommonInformation& information, const char* userName, CFile& file,
                   CString& path);
