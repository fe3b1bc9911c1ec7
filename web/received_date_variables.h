// Page variables of a received message's date, in the process's local time
// zone. Nothing is written for a message without a usable date.
#pragma once
#include <ctime>

#include "platform/cstring.h"

class CPageOutput;
class CTemplatePage;

// The date text of RCVMSG_DATE: the short date and time with seconds, or the
// user's DateFormat with "%System%" (that text) and "%Debug%" (numbers
// without leading zeros) replaced, then formatted by strftime. A result
// longer than 127 bytes is empty.
CString FormatMessageDate(time_t time, const CString& dateFormat);

void WriteReceivedDate(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteReceivedYear(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteReceivedMonth(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteReceivedDay(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteReceivedHour(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteReceivedMinutes(CTemplatePage& page, const CString& tag, CPageOutput& output);
void WriteReceivedSecond(CTemplatePage& page, const CString& tag, CPageOutput& output);
