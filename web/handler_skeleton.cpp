#include "web/handler_skeleton.h"

#include "base/result_codes.h"
#include "base/user_information.h"
#include "base/user_profile.h"
#include "web/html_output.h"

namespace {

// The user's names and level.
void ShowUser(CTemplatePage& page, const CUserContext& user) {
  CUserInformation* person = user.GetUser();
  page.SetUserName(person->GetLoginName());
  page.SetAccountName(person->GetAccountName());
  page.SetLevel(person->GetLevel());
}

// The page after a session check that held: the user (when optional), the
// settings and the digest that held.
void ShowHeldSession(CHandlerStep& step, const CUserContext& user, bool userOptional,
                     LPCTSTR digest) {
  CTemplatePage& page = step.GetPage();
  page.SetSessionHeld();
  if (userOptional) {
    ShowUser(page, user);
    CopyUserSettings(step);
  }
  // Step 7 ends with the page carrying the digest that held, so its forms
  // keep the session also where no cookie is used.
  if (IsParameterGiven(digest)) page.SetDigest(digest);
}

}  // namespace

void CopyUserSettings(CHandlerStep& step) {
  const CUserProfile* settings = step.GetUserContext()->GetUser()->GetProfile();
  if (settings) step.GetPage().SetUserProfile(std::make_unique<CUserProfile>(*settings));
}

HandlerCommand MakeHandlerCommand(const char* logName, int logLevel, LPCTSTR next, LPCTSTR error,
                                  LPCTSTR digest, LPCTSTR userName) {
  HandlerCommand command;
  command.pszLogName = logName;
  command.nLogLevel = logLevel;
  command.pszUserName = userName;
  command.pszDigest = digest;
  command.pszNext = next;
  command.pszError = error;
  return command;
}

CHandlerSkeleton::CHandlerSkeleton(CQnExtension* extension, CHttpServerContext* ctxt,
                                   const HandlerCommand& command)
    : m_pExtension(extension), m_pCtxt(ctxt), m_command(command) {}

void CHandlerSkeleton::Run(const HandlerWork& work) {
  CCommonInformation information;  // step 1
  if (int configuration = information.GetError()) {
    // Steps 2 and 3: the entry of a failed configuration is silent.
    CRequestLog log(m_command.pszUserName, &information, m_pCtxt, m_command.pszLogName,
                    m_command.nLogLevel);
    log.Write(configuration);
    m_pCtxt->SetResultCode(configuration);
    m_pExtension->ShowErrorPage(m_pCtxt, configuration);
    return;
  }
  if (int failed = RunWith(information, work)) {  // step 13
    m_pExtension->ShowErrorPage(m_pCtxt, failed);
  }
}

int CHandlerSkeleton::RunWith(CCommonInformation& information, const HandlerWork& work) {
  CRequestLog log(m_command.pszUserName, &information, m_pCtxt, m_command.pszLogName,
                  m_command.nLogLevel);  // step 2
  // Step 4: the page context, whose end is step 13.
  CTemplatePage page;
  page.Initialize();
  page.SetInformation(&information);
  CHandlerStep step(m_pCtxt, information, log, page);
  step.SetResult(E_INVALIDPARAMETER);
  step.UseError();
  // Steps 5 to 8, then 9 when they all succeeded.
  std::unique_ptr<CUserContext> user;
  int prepared = Prepare(step, user);
  if (prepared != RESULT_SUCCESS) {
    step.SetResult(prepared);
    return EndSteps(step, user);
  }
  work(step);  // sets its own result and template
  if (!user || !user->IsLoginDeferred() || m_command.bRawResponse) return EndSteps(step, user);
  CHeldHtmlOutput held;
  const int rendered = RenderTemplate(step, held);
  if (!user->ConfirmLogin()) return EndRefusedLogin(information, user);
  return EndSteps(step, user, &held, rendered);
}

int CHandlerSkeleton::EndSteps(CHandlerStep& step, std::unique_ptr<CUserContext>& user,
                               CHeldHtmlOutput* held, int rendered) {
  // Step 10: the user context ends the mail-server session.
  step.SetUserContext(nullptr);
  user.reset();
  step.GetLog().Write(step.GetResult());  // step 11
  m_pCtxt->SetResultCode(step.GetResult());
  if (m_command.bRawResponse) return step.GetResult();
  if (held) {
    held->Release(m_pCtxt);
    return rendered;
  }
  CHtmlOutput output(m_pCtxt);
  return RenderTemplate(step, output);  // step 12
}

int CHandlerSkeleton::EndRefusedLogin(CCommonInformation& information,
                                      std::unique_ptr<CUserContext>& user) {
  CRequestLog log(m_command.pszUserName, &information, m_pCtxt, m_command.pszLogName,
                  m_command.nLogLevel);
  CTemplatePage page;
  page.Initialize();
  page.SetInformation(&information);
  CHandlerStep step(m_pCtxt, information, log, page);
  if (m_command.fnFillPage) m_command.fnFillPage(step);
  step.SetUserContext(user.get());
  if (!IsUserOptional()) ShowUser(page, *user);
  ShowHeldSession(step, *user, IsUserOptional(), m_command.pszDigest);
  page.SelectFormFolder();
  step.SetResult(user->GetError());
  step.UseError();
  return EndSteps(step, user);
}

int CHandlerSkeleton::Prepare(CHandlerStep& step, std::unique_ptr<CUserContext>& user) {
  if (m_command.fnFillPage) m_command.fnFillPage(step);
  if (m_command.bParametersGiven) return PrepareUser(step, user);
  if (IsUserOptional()) PrepareUser(step, user);
  return E_INVALIDPARAMETER;
}

int CHandlerSkeleton::PrepareUser(CHandlerStep& step, std::unique_ptr<CUserContext>& user) {
  if (!IsParameterGiven(m_command.pszUserName)) {
    return IsUserOptional() ? m_command.fnSelectLevel(step) : E_INVALIDPARAMETER;
  }
  user = std::make_unique<CUserContext>(&step.GetInformation(), m_command.pszUserName);
  step.SetUserContext(user.get());
  if (int code = user->GetError()) return code;
  if (!IsUserOptional()) ShowUser(step.GetPage(), *user);  // step 6
  if (!m_command.bChecksSession) return RESULT_SUCCESS;
  return OpenSession(step, *user);
}

int CHandlerSkeleton::OpenSession(CHandlerStep& step, CUserContext& user) {
  if (!user.CheckSession(m_pCtxt, m_command.pszUserName, m_command.pszDigest)) {
    return user.GetError();
  }
  ShowHeldSession(step, user, IsUserOptional(), m_command.pszDigest);
  if (!m_command.pfnOpenMailStore) return RESULT_SUCCESS;
  // A command that writes its response itself has no page to hold back: the
  // password is confirmed before its work.
  if (!(user.*m_command.pfnOpenMailStore)() || (m_command.bRawResponse && !user.ConfirmLogin())) {
    step.GetPage().SelectFormFolder();
    return user.GetError();
  }
  return RESULT_SUCCESS;
}

int CHandlerSkeleton::RenderTemplate(const CHandlerStep& step, CPageOutput& output) {
  CTemplatePage& page = step.GetPage();
  page.SetResultCode(step.GetResult());
  const char* name = step.UsesNext() ? m_command.pszNext : m_command.pszError;
  return page.Render(name, output, m_pCtxt) ? RESULT_SUCCESS : page.GetErrorCode();
}
