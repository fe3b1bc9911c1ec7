// SNDMSG_BODY: the text the compose form's body starts with. A reply quotes
// the answered message between the user's lead-in and closing lines; a
// forward writes the message's text framed by its own lines (the default
// frames begin with seven dashes); a new-mail page shows the address text's
// body. The signature comes last in every case.
#pragma once
#include "platform/cstring.h"

class CPageOutput;
class CTemplatePage;

void WriteComposeBody(CTemplatePage& page, const CString& tag, CPageOutput& output);
