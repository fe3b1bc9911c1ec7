// Page variables of the mail templates: the entry of a template list block
// (SYSTEMTEMPLATE, LEVELTEMPLATE, USERTEMPLATE) at the repeat index, and the
// header values and body of the template the page has loaded.
#pragma once
#include "platform/cstring.h"

class CPageOutput;
class CTemplatePage;

void WriteTemplateType(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteTemplateFileName(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteTemplateDescription(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteTemplateTo(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteTemplateCc(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteTemplateSubject(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteTemplateMessage(CTemplatePage& page, const CString& tag, CPageOutput& output);
