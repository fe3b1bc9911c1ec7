/*
 * Writes the user's page variables. The three names go out through the page as outside text. The
 * signature and priority settings are written as numbers from the page's user profile.
 */
#include "web/user_variables.h"

#include "base/user_profile.h"
#include "web/page_output.h"
#include "web/template_page.h"

void WriteUserName(CTemplatePage& page, const CString&, CPageOutput& output) {
  page.WriteOutsideText(output, page.GetUserName());
}

void WriteLoginName(CTemplatePage& page, const CString&, CPageOutput& output) {
  // The login-name variable writes the page's account name.
  page.WriteOutsideText(output, page.GetAccountName());
}

void WriteTypedUserName(CTemplatePage& page, const CString&, CPageOutput& output) {
  page.WriteOutsideText(output, page.GetTypedUserName());
}

void WriteSignaturePost(CTemplatePage& page, const CString&, CPageOutput& output) {
  if (CUserProfile* profile = page.GetUserProfile())
    output.WriteNumber(profile->GetSignaturePost());
}

void WritePriority(CTemplatePage& page, const CString&, CPageOutput& output) {
  if (CUserProfile* profile = page.GetUserProfile())
    output.WriteNumber(profile->GetPriorityNumber());
}
