// The text of a message as the message page shows it, for a reply to quote
// and a forward to carry: of an alternative the part reading chooses (the
// plain text before HTML), decoded and in Shift_JIS, HTML reduced to plain
// text. Attachments and attached messages are no text.
#pragma once
#include "mail/mime/output_filter.h"

class CMimeEntity;

// Writes the text into sink, one WriteText a line: the first text the
// message shows, or with all every text part it shows, in order.
void WriteShownText(CMimeEntity& message, COutputFilter* sink, int charsetHint, bool all);
