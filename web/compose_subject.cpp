/*
 * Builds the subject a reply or forward starts with from the page message's subject and the user's
 * two prefixes; a posted letter's subject is shown as posted and a new-mail page shows the address
 * text's subject. MakeComposeSubject does the prefix counting, with ChoosePrefixes picking the
 * prefixes of the page's mode.
 */
#include "web/compose_subject.h"

#include <climits>

#include "base/setting_format.h"
#include "base/user_profile.h"
#include "mail/mime/mime_entity.h"
#include "platform/decimal.h"
#include "platform/sjis.h"
#include "web/address_list.h"
#include "web/message_texts.h"
#include "web/page_output.h"
#include "web/template_page.h"

namespace {

// The largest count read from a subject: one more must still be an int.
constexpr int64_t kMaxReplyNumber = INT_MAX - 1;

bool BeginsWith(const CString& text, const CString& prefix) {
  const size_t n = size_t(prefix.GetLength());
  if (size_t(text.GetLength()) < n) return false;
  return sjis::CompareNoCase(text.c_str(), n, prefix.c_str(), n) == 0;
}

// The count a subject holds where next holds its '%'; 0 without digits
// there.
int64_t ReplyNumberAt(const CString& subject, int position) {
  // position is where '%' stands in next, on the assumption that the subject repeats next's text
  // before it: for next "Re[%d]: " and subject "Re[4]: x" the digits are read from offset 3.
  if (position >= subject.GetLength()) return 0;
  decimal::Rules rules;
  rules.min = 0;
  rules.max = kMaxReplyNumber;
  rules.leadingBlanks = false;
  rules.sign = false;
  int64_t number = 0;
  return decimal::Parse(subject.c_str() + position, rules, &number) ? number : 0;
}

// The prefixes of the page's mode; none in neither mode.
void ChoosePrefixes(const CTemplatePage& page, CString& first, CString& next) {
  CUserProfile* profile = page.GetUserProfile();
  if (page.GetReplyMode()) {
    // Without a profile a reply gets "Re: " and no next prefix, so the first prefix is always put
    // in front.
    first = profile ? profile->GetReplyFirst() : CString("Re: ");
    next = profile ? profile->GetReplyNext() : CString();
  } else if (page.GetForwardMode()) {
    first = profile ? profile->GetForwardFirst() : CString("FW: ");
    next = profile ? profile->GetForwardNext() : CString();
  }
}

}  // namespace

CString MakeComposeSubject(const CString& subject, const CString& first, const CString& next) {
  if (next.IsEmpty()) return first + subject;
  // With first "Re: " and next "Re[%d]: ", "Re: x" becomes "Re[2]: x".
  if (BeginsWith(subject, first)) {
    return FillSettingNumber(next, 2) + subject.Mid(first.GetLength());
  }
  const int percent = next.Find('%');
  if (percent >= 0) {
    const int64_t number = ReplyNumberAt(subject, percent);
    const CString current = FillSettingNumber(next, number);
    // "Re[4]: x" reads 4, matches "Re[4]: " and becomes "Re[5]: x"; "Fw: x" reads 0, fails to
    // match "Re[0]: " and becomes "Re: Fw: x".
    if (BeginsWith(subject, current)) {
      return FillSettingNumber(next, number + 1) + subject.Mid(current.GetLength());
    }
    return first + subject;
  }
  // A next prefix without '%' is not counted: a subject that already starts with it is kept as it
  // is.
  return BeginsWith(subject, next) ? subject : first + subject;
}

void WriteComposeSubject(CTemplatePage& page, const CString&, CPageOutput& output) {
  if (const PostedLetter* letter = page.GetPostedLetter()) {
    page.WriteOutsideText(output, letter->subject);
    return;
  }
  CMimeEntity* message = page.GetMessage();
  if (!message) {
    page.WriteOutsideText(output, GetAddressParameter(page.GetAddressText(), "subject="));
    return;
  }
  CString first, next;
  ChoosePrefixes(page, first, next);
  page.WriteOutsideText(output, MakeComposeSubject(GetSubjectText(*message), first, next));
}
