#include "page/generate_html.h"

#include "base/common_information.h"
#include "base/name_validator.h"
#include "base/request_log.h"
#include "base/result_codes.h"
#include "page/level_information.h"
#include "page/named_user.h"
#include "page/qn_share_extension.h"
#include "web/handler_skeleton.h"
#include "web/template_page.h"

namespace {

const char kLogName[] = "GenerateHtml";
const int kLogLevel = 1;

// Without a user the page is for UserLevel, the _system level when none is
// given; a level that is not one folder name is refused.
int SelectLevel(CCommonInformation& information, LPCTSTR userLevel, CTemplatePage& page) {
  CString level = IsParameterGiven(userLevel) ? userLevel : "";
  if (!level.IsEmpty() && !IsValidName(level, NameKind::kLevel)) return E_INVALIDPARAMETER;
  CLevelInformation levelInformation(&information, level);
  page.SetLevel(levelInformation.GetLevel());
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

}  // namespace

int PreparePage(CCommonInformation& information, CHttpServerContext* ctxt,
                const GenerateHtmlRequest& request, CTemplatePage& page) {
  int result = IsParameterGiven(request.pszFileName) ? RESULT_SUCCESS : E_INVALIDPARAMETER;
  int step = IsParameterGiven(request.pszUserName)
                 ? OpenNamedUser(information, ctxt, request.pszUserName, request.pszDigest, page)
                 : SelectLevel(information, request.pszUserLevel, page);
  if (result == RESULT_SUCCESS) result = step;
  HandOnValues(request, page);
  return result;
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
  CCommonInformation information;
  CRequestLog log(userName, &information, ctxt, kLogName, kLogLevel);
  if (int code = information.GetError()) {
    log.Write(code);
    ShowErrorPage(ctxt, code);
    return;
  }
  GenerateHtmlRequest request;
  request.pszError = error;
  request.pszDigest = digest;
  request.pszUserName = userName;
  request.pszUserLevel = userLevel;
  request.pszFileName = fileName;
  request.pszMailbox = mailbox;
  request.pszSeqNo = seqNo;
  request.pszUid = uid;
  request.pszToAddress = toAddress;
  int rendered = RESULT_SUCCESS;
  {
    CTemplatePage page;
    page.Initialize();
    page.SetInformation(&information);
    int result = PreparePage(information, ctxt, request, page);
    log.Write(result);
    page.SetResultCode(result);
    CString name = result == RESULT_SUCCESS ? GetTemplateBaseName(fileName) : CString(error);
    if (!page.Render(name, ctxt)) rendered = page.GetErrorCode();
  }
  if (rendered != RESULT_SUCCESS) ShowErrorPage(ctxt, rendered);
}
