#include "web/handler_skeleton.h"

#include "base/result_codes.h"
#include "base/user_information.h"

CHandlerSkeleton::CHandlerSkeleton(CQnExtension* extension, CHttpServerContext* ctxt,
                                   const HandlerCommand& command)
    : m_pExtension(extension), m_pCtxt(ctxt), m_command(command) {}

void CHandlerSkeleton::Run(const HandlerWork& work) {
  CCommonInformation information;  // step 1
  CRequestLog log(m_command.pszUserName, &information, m_pCtxt, m_command.pszLogName,
                  m_command.nLogLevel);  // step 2
  if (int configuration = information.GetError()) {
    // Step 3: the entry of a failed configuration is silent.
    log.Write(configuration);
    m_pExtension->ShowErrorPage(m_pCtxt, configuration);
    return;
  }
  // Step 4: the page context, whose end is step 13.
  int rendered = RESULT_SUCCESS;
  {
    CTemplatePage page;
    page.Initialize();
    page.SetInformation(&information);
    CHandlerStep step(m_pCtxt, information, log, page);
    step.SetResult(E_INVALIDPARAMETER);
    step.UseError();
    // Steps 5 to 8, then 9 when they all succeeded.
    std::unique_ptr<CUserContext> user;
    int prepared = PrepareUser(step, user);
    if (prepared == RESULT_SUCCESS) {
      work(step);  // sets its own result and template
    } else {
      step.SetResult(prepared);
    }
    // Step 10: the user context ends the mail-server session.
    step.SetUserContext(nullptr);
    user.reset();
    log.Write(step.GetResult());      // step 11
    rendered = RenderTemplate(step);  // step 12
  }
  if (rendered != RESULT_SUCCESS) {  // step 13
    m_pExtension->ShowErrorPage(m_pCtxt, rendered);
  }
}

int CHandlerSkeleton::PrepareUser(CHandlerStep& step, std::unique_ptr<CUserContext>& user) {
  if (!IsParameterGiven(m_command.pszUserName)) return E_INVALIDPARAMETER;
  user = std::make_unique<CUserContext>(&step.GetInformation(), m_command.pszUserName);
  step.SetUserContext(user.get());
  if (int code = user->GetError()) return code;
  CTemplatePage& page = step.GetPage();  // step 6
  CUserInformation* person = user->GetUser();
  page.SetUserName(person->GetLoginName());
  page.SetAccountName(person->GetAccountName());
  page.SetLevel(person->GetLevel());
  if (!m_command.bChecksSession) return RESULT_SUCCESS;
  if (!user->CheckSession(m_pCtxt, m_command.pszUserName, m_command.pszDigest)) {
    return user->GetError();
  }
  // Step 7 ends with the page carrying the digest that held, so its forms
  // keep the session also where no cookie is used.
  if (IsParameterGiven(m_command.pszDigest)) page.SetDigest(m_command.pszDigest);
  if (m_command.bOpensMailStore && !user->OpenMailStore()) {
    page.SelectFormFolder();
    return user->GetError();
  }
  return RESULT_SUCCESS;
}

int CHandlerSkeleton::RenderTemplate(const CHandlerStep& step) {
  CTemplatePage& page = step.GetPage();
  page.SetResultCode(step.GetResult());
  const char* name = step.UsesNext() ? m_command.pszNext : m_command.pszError;
  return page.Render(name, m_pCtxt) ? RESULT_SUCCESS : page.GetErrorCode();
}
