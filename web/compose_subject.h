// SNDMSG_SUBJECT: the subject a reply or forward starts with, the answered
// message's subject behind the user's prefix. A subject that already holds
// the first prefix gets the numbered next prefix ("Re: x" becomes "Re[2]: x"),
// a numbered one the next number; with no next prefix the first prefix is
// added every time. A new-mail page shows the address text's subject.
#pragma once
#include "platform/cstring.h"

class CPageOutput;
class CTemplatePage;

// The subject with the prefix a further reply (or forward) puts in front.
// first and next are the user's prefixes; next may hold "%d".
CString MakeComposeSubject(const CString& subject, const CString& first, const CString& next);

void WriteComposeSubject(CTemplatePage& page, const CString& tag, CPageOutput& output);
