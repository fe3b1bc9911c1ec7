// Page variables that show the page's own message: its body rendered as
// HTML, its inline parts and attachments, and its header and body as they
// were received. On a list page without a message they write nothing.
#pragma once
#include "platform/cstring.h"

class CPageOutput;
class CTemplatePage;

void WriteReceivedBody(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteReceivedInlineBody(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteReceivedAttachName(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteReceivedAttachLink(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteReceivedAttachDisp(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteReceivedOrgHeader(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteReceivedOrgBody(CTemplatePage& page, const CString& tag, CPageOutput& output);
