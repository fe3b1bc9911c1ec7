// Page variables of the product, the form folders, the session, the colours
// and the message the page is about.
#pragma once
#include "platform/cstring.h"

class CPageOutput;
class CTemplatePage;

void WriteProductName(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteProductVersion(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteCopyrightYear(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteDefaultUrl(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteCurrentUrl(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WritePassword(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteNewPassword(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteDigestString(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteForegroundColor(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteBodyBackground(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteMailBodyBackground(CTemplatePage& page, const CString& tag, CPageOutput& output);
// BGCOLOR_MAILLIST and BGCOLOR_REPEAT: alternating row colours in a block.
void WriteRepeatBackground(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteNewMailCount(CTemplatePage& page, const CString& tag, CPageOutput& output);
// The order of the message list the page shows or came from: the sort
// number (-1 for the user's saved order) and 1 or 0 for a reversed one.
void WriteSortType(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteSortReverse(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteMessageId(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteMailToAddress(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteDefaultAddrBookName(CTemplatePage& page, const CString& tag, CPageOutput& output);
