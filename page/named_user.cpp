/*
 * Opens the named user, checks the session against the digest, then fills the page. Each failure
 * returns the context's code before the page is touched.
 */
#include "page/named_user.h"

#include "base/common_information.h"
#include "base/result_codes.h"
#include "base/user_information.h"
#include "web/template_page.h"
#include "web/user_context.h"

int OpenNamedUser(CCommonInformation& information, CHttpServerContext* ctxt, LPCTSTR userName,
                  LPCTSTR digest, CTemplatePage& page) {
  // The session check also refreshes the session's access time; no mail
  // store is opened.
  CUserContext context(&information, userName);
  if (int code = context.GetError()) return code;
  if (!context.CheckSession(ctxt, userName, digest)) return context.GetError();
  CUserInformation& user = *context.GetUser();
  page.SetUserName(user.GetLoginName());
  page.SetAccountName(user.GetAccountName());
  page.SetLevel(user.GetLevel());
  // The page gets its own copy, since the user's profile goes with the context when this returns.
  page.SetUserProfile(std::make_unique<CUserProfile>(*user.GetProfile()));
  return RESULT_SUCCESS;
}
