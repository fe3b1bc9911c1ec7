#include "page/named_user.h"

#include "common/base/common_information.h"
#include "common/base/result_codes.h"
#include "common/base/user_information.h"
#include "common/web/template_page.h"

namespace {

// Seam: the session record and its check arrive with the login commands;
// until then no session holds, so a named user's values never reach a page.
int CheckSession(CUserInformation&, CHttpServerContext*, LPCTSTR, LPCTSTR) {
  return E_NOLOGIN;
}

}  // namespace

int OpenNamedUser(CCommonInformation& information, CHttpServerContext* ctxt, LPCTSTR userName,
                  LPCTSTR digest, CTemplatePage& page) {
  CUserInformation user(&information, userName);
  if (int code = user.GetError()) return code;
  if (int code = CheckSession(user, ctxt, userName, digest)) return code;
  page.SetUserName(user.GetLoginName());
  page.SetAccountName(user.GetAccountName());
  page.SetLevel(user.GetLevel());
  page.SetUserProfile(std::make_unique<CUserProfile>(*user.GetProfile()));
  return RESULT_SUCCESS;
}
