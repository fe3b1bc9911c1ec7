// Page variables of the user: names and the settings a page shows.
#pragma once
#include "platform/cstring.h"

class CPageOutput;
class CTemplatePage;

void WriteUserName(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteLoginName(CTemplatePage& page, const CString& tag, CPageOutput& output);
// The user name a refused login was given (TXUSERNAME); empty elsewhere.
void WriteTypedUserName(CTemplatePage& page, const CString& tag, CPageOutput& output);
// The two settings write nothing when the page has no user settings.
void WriteSignaturePost(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WritePriority(CTemplatePage& page, const CString& tag, CPageOutput& output);
