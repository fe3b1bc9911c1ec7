// Page variables of the command's result: its message text and whether it
// succeeded.
#pragma once
#include "platform/cstring.h"

class CPageOutput;
class CTemplatePage;

// The message.ini whose texts the page shows: the first existing of the
// user's, the level's and the _system level's, else the installation
// folder's; empty without a configuration (the built-in texts then apply).
CString FindMessageFile(const CTemplatePage& page);
// The text of the page's result code with its placeholders filled; each
// placeholder is filled once, and the values put in are not searched again.
void BuildResultMessage(const CTemplatePage& page, CString& text);

void WriteAnyMessage(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteCommandResult(CTemplatePage& page, const CString& tag, CPageOutput& output);
