// The user a GenerateHtml request names: the page shows that user's values
// only while the user's session holds.
#pragma once
#include "platform/types.h"

class CCommonInformation;
class CHttpServerContext;
class CTemplatePage;

// 0 when userName names a usable user whose session holds for digest; the
// page then gets the user's names, level and a copy of the settings.
// Otherwise the code (15 or 18 for the user, 24, 25 or 26 for the session)
// and the page is left as it was.
int OpenNamedUser(CCommonInformation& information, CHttpServerContext* ctxt, LPCTSTR userName,
                  LPCTSTR digest, CTemplatePage& page);
