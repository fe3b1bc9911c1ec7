/*
 * Writers for user template variables: each takes the page, an unused argument and the output, and
 * writes a name as outside text or a profile number; the number writers write nothing when the
 * page has no user profile.
 */
#include "common/web/user_variables.h"

#include "common/base/user_profile.h"
#include "common/web/page_output.h"
#include "common/web/template_page.h"

void WriteUserName(CTemplatePage& page, const CString&, CPageOutput& output) {
  page.WriteOutsideText(output, page.GetUserName());
}

void WriteLoginName(CTemplatePage& page, const CString&, CPageOutput& output) {
  page.WriteOutsideText(output, page.GetAccountName());
}

void WriteSignaturePost(CTemplatePage& page, const CString&, CPageOutput& output) {
  // Without a profile the variable expands to nothing, not to a zero.
  if (CUserProfile* profile = page.GetUserProfile())
    output.WriteNumber(profile->GetSignaturePost());
}

void WritePriority(CTemplatePage& page, const CString&, CPageOutput& output) {
  if (CUserProfile* profile = page.GetUserProfile())
    output.WriteNumber(profile->GetPriorityNumber());
}
