#include "web/handler_skeleton.h"

#include "base/result_codes.h"
#include "base/user_information.h"
#include "base/user_profile.h"

namespace {

// The user's names and level.
void ShowUser(CTemplatePage& page, const CUserContext& user) {
  CUserInformation* person = user.GetUser();
  page.SetUserName(person->GetLoginName());
  page.SetAccountName(person->GetAccountName());
  page.SetLevel(person->GetLevel());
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
  if (prepared == RESULT_SUCCESS) {
    if (m_bRenderedAhead && m_command.fnConfirmAhead && !m_command.fnConfirmAhead(step)) {
      DropWorkAhead(step);
    }
    if (!m_bRenderedAhead) work(step);  // sets its own result and template
  } else {
    step.SetResult(prepared);
  }
  step.SetUserContext(nullptr);
  if (m_bRenderedAhead) return SendAhead(step, user);
  // Step 10: the user context ends the mail-server session.
  EndSessionOrBegin(user);
  log.Write(step.GetResult());  // step 11
  m_pCtxt->SetResultCode(step.GetResult());
  int code = m_command.bRawResponse ? step.GetResult() : RenderTemplate(step);  // step 12
  // A session still ending: the client has its page while the server's
  // closing answer is read.
  if (user && code == RESULT_SUCCESS && !m_command.bRawResponse) m_pCtxt->SendAnswer();
  user.reset();
  return code;
}

// A page made ahead that has held is whole: its result is logged and the
// client has it before the mail-server session ends (steps 11, 12 and 10).
int CHandlerSkeleton::SendAhead(const CHandlerStep& step, std::unique_ptr<CUserContext>& user) {
  step.GetLog().Write(step.GetResult());
  m_pCtxt->SetResultCode(step.GetResult());
  m_pCtxt->SendAnswer();
  // A mailbox its confirmation selected is left before the session ends.
  if (user) user->OpenMailbox(nullptr);
  user.reset();
  return RESULT_SUCCESS;
}

// A request that only read the store (its lock shared) ends its session
// while the page is written: the server is sent its closing command now and
// its answer is read when the user context goes, after the page is sent.
// Any other request ends it here, before its store lock goes.
void CHandlerSkeleton::EndSessionOrBegin(std::unique_ptr<CUserContext>& user) {
  if (user && user->IsStoreShared()) {
    user->BeginClosingMailStore();
    return;
  }
  user.reset();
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
  ShowSession(step, user);
  if (!m_command.pfnOpenMailStore) return RESULT_SUCCESS;
  if (m_command.fnWorkAhead && !m_command.bRawResponse) {
    user.SetLoginWait([this, &step] { WorkAhead(step); });
  }
  if ((user.*m_command.pfnOpenMailStore)()) return RESULT_SUCCESS;
  // The page made while the server checked the password is not the one of
  // a store that failed to open.
  if (m_bRenderedAhead) DropWorkAhead(step);
  step.GetPage().SelectFormFolder();
  return user.GetError();
}

void CHandlerSkeleton::ShowSession(CHandlerStep& step, CUserContext& user) {
  CTemplatePage& page = step.GetPage();
  page.SetSessionHeld();
  if (IsUserOptional()) {
    ShowUser(page, user);
    CopyUserSettings(step);
  }
  // Step 7 ends with the page carrying the digest that held, so its forms
  // keep the session also where no cookie is used.
  if (IsParameterGiven(m_command.pszDigest)) page.SetDigest(m_command.pszDigest);
}

void CHandlerSkeleton::WorkAhead(CHandlerStep& step) {
  if (m_command.fnWorkAhead(step) && RenderTemplate(step) == RESULT_SUCCESS) {
    m_bRenderedAhead = true;
    return;
  }
  // Step 9 runs as usual, from the page it would have found.
  DropWorkAhead(step);
}

void CHandlerSkeleton::DropWorkAhead(CHandlerStep& step) {
  m_bRenderedAhead = false;
  m_pCtxt->ResetStream();
  CTemplatePage& page = step.GetPage();
  CCommonInformation* information = page.GetInformation();
  page.Initialize();
  page.SetInformation(information);
  if (m_command.fnFillPage) m_command.fnFillPage(step);
  CUserContext& user = *step.GetUserContext();
  if (!IsUserOptional()) ShowUser(page, user);
  ShowSession(step, user);
  step.SetResult(E_INVALIDPARAMETER);
  step.UseError();
}

int CHandlerSkeleton::RenderTemplate(const CHandlerStep& step) {
  CTemplatePage& page = step.GetPage();
  page.SetResultCode(step.GetResult());
  const char* name = step.UsesNext() ? m_command.pszNext : m_command.pszError;
  return page.Render(name, m_pCtxt) ? RESULT_SUCCESS : page.GetErrorCode();
}
