// Page variables of what a forward offers: with ForwardBody 1 the
// attachments and embedded messages of the forwarded message, one per
// repetition of a FORWARDATTACH block, each with the check-box value the send
// command reads back ("type/subtype:file" or "message/rfc822:file", paths
// relative to the user's cache folder); with ForwardBody 2 the whole cached
// message, named the way the send command's ForwardMessage expects.
#pragma once
#include "platform/cstring.h"

class CPageOutput;
class CTemplatePage;

void WriteForwardAttachName(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteForwardAttachPath(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteForwardAttachLink(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteForwardAttachDisp(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteForwardMessage(CTemplatePage& page, const CString& tag, CPageOutput& output);
