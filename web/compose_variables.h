// Page variables of the compose page (new mail, reply, forward): the number
// and UID of the message answered or forwarded, the recipients the form
// starts with and the number of parts a forward offers. Without a page
// message the recipients come from the page's mailto-style address text.
#pragma once
#include "platform/cstring.h"

class CPageOutput;
class CTemplatePage;

void WriteComposeSeqNo(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteComposeUid(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteComposeTo(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteComposeCc(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteComposeBcc(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteComposePartCount(CTemplatePage& page, const CString& tag, CPageOutput& output);
// What a reply refers to: the answered message's thread and its id
// ("<a@x> <b@y>"); nothing on a page without a message.
void WriteComposeReferences(CTemplatePage& page, const CString& tag, CPageOutput& output);
