#include "common/web/handler_skeleton.h"

#include <cstring>

#include "common/base/result_codes.h"

bool IsParameterGiven(LPCTSTR value) {
  return value && std::strcmp(value, "~") != 0;
}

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
  // Step 4. Seam: the page context.
  CHandlerStep step(m_pCtxt, information, log);
  step.SetResult(E_INVALIDPARAMETER);
  step.UseError();
  // Steps 5 to 8, then 9 when they all succeeded.
  int prepared = PrepareUser(step);
  if (prepared == RESULT_SUCCESS) {
    work(step);  // sets its own result and template
  } else {
    step.SetResult(prepared);
  }
  // Step 10 is the end of the user context's scope.
  log.Write(step.GetResult());          // step 11
  int rendered = RenderTemplate(step);  // step 12
  if (rendered != RESULT_SUCCESS) {     // step 13
    m_pExtension->ShowErrorPage(m_pCtxt, rendered);
  }
}

int CHandlerSkeleton::PrepareUser(CHandlerStep& step) {
  if (!IsParameterGiven(m_command.pszUserName)) return E_INVALIDPARAMETER;
  if (int code = OpenUserContext()) return code;
  if (int code = CheckSession()) return code;
  if (m_command.bOpensMailStore) {
    if (int code = OpenMailStore()) return code;
  }
  return RESULT_SUCCESS;
}

// Seam: the user context for UserName, and the user's names into the page.
int CHandlerSkeleton::OpenUserContext() {
  return E_NOTIMPLEMENT;
}

// Seam: the session check with Digest.
int CHandlerSkeleton::CheckSession() {
  return E_NOTIMPLEMENT;
}

// Seam: the user's mail store; after a failure the page chooses its
// template folder again.
int CHandlerSkeleton::OpenMailStore() {
  return E_NOTIMPLEMENT;
}

// Seam: the page context renders Next or Error with the result.
int CHandlerSkeleton::RenderTemplate(const CHandlerStep&) {
  return E_NOTIMPLEMENT;
}
