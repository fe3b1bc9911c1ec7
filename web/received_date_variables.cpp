/*
 * Page variables for the current message's date, taken through the process's local time. The year,
 * month, day, hour, minute and second variables share WriteDateField, each passing a lambda that
 * picks one struct tm field. The full date text tries three sources in turn: the user's DateFormat
 * through FormatMessageDate, then the saved list row's text, then the short date and time.
 */
#include "web/received_date_variables.h"

#include "base/date_time_format.h"
#include "base/user_profile.h"
#include "platform/local_time.h"
#include "web/page_output.h"
#include "web/template_page.h"

namespace {

// strftime gets kMaxDateText + 1 bytes, room for 127 characters and the terminating NUL. A longer
// result makes strftime return 0, so the text comes back empty.
const size_t kMaxDateText = 127;

typedef int (*DateField)(const struct tm& local);

// The current message's date in local time; false without one.
bool LocalMessageDate(const CTemplatePage& page, struct tm& local) {
  const time_t* date = page.GetCurrentMessageDate();
  return date && tz::ToLocalTime(*date, local);
}

// Writes nothing when the page has no current message date or it cannot be converted to local
// time. Otherwise it writes the one field the callback picks; for example, tm_mon 0 is written as
// month 1.
void WriteDateField(CTemplatePage& page, CPageOutput& output, DateField field) {
  struct tm local = {};
  if (LocalMessageDate(page, local)) output.WriteNumber(field(local));
}

CString DebugDateText(const struct tm& local) {
  CString text;
  text.Format("%d/%d/%d %d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
              local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

}  // namespace

CString FormatMessageDate(time_t time, const CString& dateFormat) {
  // The system text is made before the empty-format check because that case returns it and a
  // pattern may embed it through "%System%".
  CString systemText = CDateTimeFormat(time).GetDateTimeText(false);
  if (dateFormat.IsEmpty()) return systemText;
  struct tm local = {};
  // With a format but a date that local time cannot represent, the result is empty rather than the
  // system text.
  if (!tz::ToLocalTime(time, local)) return CString();
  CString pattern(dateFormat);
  pattern.Replace("%System%", systemText);
  pattern.Replace("%Debug%", DebugDateText(local));
  char text[kMaxDateText + 1];
  size_t n = strftime(text, sizeof(text), pattern.c_str(), &local);
  return CString(text, int(n));
}

void WriteReceivedDate(CTemplatePage& page, const CString&, CPageOutput& output) {
  const time_t* date = page.GetCurrentMessageDate();
  if (!date) return;
  CUserProfile* profile = page.GetUserProfile();
  CString format = profile ? profile->GetDateFormat() : CString();
  // A nonempty user DateFormat wins over both the saved row's text and the short default.
  if (!format.IsEmpty()) {
    page.WriteOutsideText(output, FormatMessageDate(*date, format));
    return;
  }
  // A saved row's short date was made with the list's view.
  const CTemplatePage::SavedRow* row = page.GetSavedCurrentRow();
  if (row && page.SavedDateTextsHold() && page.WriteSavedText(output, *row, row->shown->dateText)) {
    return;
  }
  // Reached when there is no saved row, when the saved date texts no longer hold, or when
  // WriteSavedText reports that it wrote nothing.
  char text[CDateTimeFormat::kShortDateTimeSize];
  CDateTimeFormat(*date).WriteShortDateTime(text);
  page.WriteOutsideText(output, text);
}

void WriteReceivedYear(CTemplatePage& page, const CString&, CPageOutput& output) {
  WriteDateField(page, output, [](const struct tm& t) { return t.tm_year + 1900; });
}

void WriteReceivedMonth(CTemplatePage& page, const CString&, CPageOutput& output) {
  WriteDateField(page, output, [](const struct tm& t) { return t.tm_mon + 1; });
}

void WriteReceivedDay(CTemplatePage& page, const CString&, CPageOutput& output) {
  WriteDateField(page, output, [](const struct tm& t) { return t.tm_mday; });
}

void WriteReceivedHour(CTemplatePage& page, const CString&, CPageOutput& output) {
  WriteDateField(page, output, [](const struct tm& t) { return t.tm_hour; });
}

void WriteReceivedMinutes(CTemplatePage& page, const CString&, CPageOutput& output) {
  WriteDateField(page, output, [](const struct tm& t) { return t.tm_min; });
}

void WriteReceivedSecond(CTemplatePage& page, const CString&, CPageOutput& output) {
  WriteDateField(page, output, [](const struct tm& t) { return t.tm_sec; });
}
