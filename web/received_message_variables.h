// Page variables of a received message: its numbers and ids, header texts,
// read state, priority and size. Those of the current message also work
// inside a MESSAGE block of a list page; RCVMSG_TO and RCVMSG_CC show only
// the page's own message. RCVMSG_FROM shows the sender's name and address on
// a message page, the name alone on a list page (with RCVMSG_FROMADDRESS
// beside it); RCVMSG_REPLYTO and RCVMSG_SENDER show the page's own message.
#pragma once
#include "platform/cstring.h"

class CPageOutput;
class CTemplatePage;

void WriteReceivedSeqNo(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteReceivedPrevSeqNo(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteReceivedNextSeqNo(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteReceivedUid(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteReceivedPrevUid(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteReceivedNextUid(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteReceivedMailStatus(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteReceivedPriority(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteReceivedFrom(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteReceivedFromAddress(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteReceivedReplyTo(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteReceivedSender(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteReceivedTo(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteReceivedCc(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteReceivedSubject(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteReceivedSize(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteReceivedPartCount(CTemplatePage& page, const CString& tag, CPageOutput& output);
