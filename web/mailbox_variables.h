// Page variables of the user's mailboxes: the mailbox list inside a MAILBOX
// block, the mailbox the command worked on outside one.
#pragma once
#include "platform/cstring.h"

class CPageOutput;
class CTemplatePage;

void WriteMailboxCount(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteMailboxSeqNo(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteMailboxTitle(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteMailboxName(CTemplatePage& page, const CString& tag, CPageOutput& output);
