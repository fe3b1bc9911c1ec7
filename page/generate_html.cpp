#include "page/generate_html.h"

#include <memory>

#include "base/common_information.h"
#include "base/name_validator.h"
#include "base/request_log.h"
#include "base/result_codes.h"
#include "page/level_information.h"
#include "page/qn_share_extension.h"
#include "web/handler_skeleton.h"
#include "web/template_page.h"
#include "web/user_context.h"

namespace {

const char kLogName[] = "GenerateHtml";
const int kLogLevel = 1;

// Without a user the page is for UserLevel, the _system level when none is
// given; a level that is not one folder name is refused.
int SelectLevel(CHandlerStep& step, LPCTSTR userLevel) {
  CString level = IsParameterGiven(userLevel) ? userLevel : "";
  if (!level.IsEmpty() && !IsValidName(level, NameKind::kLevel)) return E_INVALIDPARAMETER;
  CLevelInformation levelInformation(&step.GetInformation(), level);
  step.GetPage().SetLevel(levelInformation.GetLevel());
  return RESULT_SUCCESS;
}

void HandOnValues(const GenerateHtmlRequest& request, CTemplatePage& page) {
  if (IsParameterGiven(request.pszDigest)) page.SetDigest(request.pszDigest);
  if (IsParameterGiven(request.pszMailbox)) {
    page.SetMailbox(request.pszMailbox);
    page.SetSecondMailbox("");
  }
  if (IsParameterGiven(request.pszSeqNo)) {
    page.SetMessageNumber(request.pszSeqNo);
    page.SetPreviousNumber("");
    page.SetNextNumber("");
  }
  if (IsParameterGiven(request.pszUid)) {
    page.SetMessageUid(request.pszUid);
    page.SetPreviousUid("");
    page.SetNextUid("");
  }
  if (IsParameterGiven(request.pszToAddress)) page.SetAddressText(request.pszToAddress);
}

// The skeleton's view of the request: the user optional, the level
// otherwise, the session checked but no mail store opened; next receives
// the template FileName names and must outlive the command.
HandlerCommand MakeGenerateCommand(const GenerateHtmlRequest& request, CString& next) {
  next = GetTemplateBaseName(request.pszFileName);
  HandlerCommand command = MakeHandlerCommand(kLogName, kLogLevel, next, request.pszError,
                                              request.pszDigest, request.pszUserName);
  const LPCTSTR userLevel = request.pszUserLevel;
  command.fnSelectLevel = [userLevel](CHandlerStep& step) { return SelectLevel(step, userLevel); };
  command.bParametersGiven = IsParameterGiven(request.pszFileName);
  command.fnFillPage = [request](CHandlerStep& step) { HandOnValues(request, step.GetPage()); };
  return command;
}

}  // namespace

int PreparePage(CCommonInformation& information, CHttpServerContext* ctxt,
                const GenerateHtmlRequest& request, CTemplatePage& page) {
  CString next;
  const HandlerCommand command = MakeGenerateCommand(request, next);
  // The entry is never written: no information makes it a silent one.
  CRequestLog log(request.pszUserName, nullptr, RequestClient(), kLogName, kLogLevel);
  CHandlerStep step(ctxt, information, log, page);
  std::unique_ptr<CUserContext> user;
  return CHandlerSkeleton(nullptr, ctxt, command).Prepare(step, user);
}

CString GetTemplateBaseName(const char* fileName) {
  CString name(fileName);
  name.Replace('/', '\\');
  int separator = name.ReverseFind('\\');
  return separator < 0 ? name : name.Mid(separator + 1);
}

void CQnShareExtension::GenerateHtml(CHttpServerContext* ctxt, LPTSTR error, LPTSTR digest,
                                     LPTSTR userName, LPTSTR userLevel, LPTSTR fileName,
                                     LPTSTR mailbox, LPTSTR seqNo, LPTSTR uid, LPTSTR toAddress) {
  const GenerateHtmlRequest request{error,   digest, userName, userLevel, fileName,
                                    mailbox, seqNo,  uid,      toAddress};
  CString next;
  const HandlerCommand command = MakeGenerateCommand(request, next);
  CHandlerSkeleton(this, ctxt, command).Run([](CHandlerStep& step) {
    step.SetResult(RESULT_SUCCESS);
    step.UseNext();
  });
}
