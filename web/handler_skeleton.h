// The one sequence of steps every command handler follows (all but Default,
// the diagnostic upload page and the send path of Download):
//   1 configuration, 2 log entry, 3 stop with the bare error page when the
//   configuration failed, 4 page context (result 16), 5 user context when
//   UserName is given, 6 user's names into the page, 7 session check,
//   8 mail store, 9 the command's own work, 10 user context gone,
//   11 result logged, 12 template rendered (Next or Error), 13 page context
//   gone and the bare error page when rendering failed.
// The objects live on the runner's stack and go in reverse order.
#pragma once
#include <functional>
#include <memory>

#include "base/common_information.h"
#include "base/request_log.h"
#include "platform/cstring.h"
#include "platform/types.h"
#include "web/qn_extension.h"
#include "web/template_page.h"
#include "web/user_context.h"

// What a command tells the skeleton.
struct HandlerCommand {
  const char* pszLogName = "";  // the command's name in the request log
  int nLogLevel = 1;
  LPCTSTR pszUserName = "~";  // "~" when not given
  LPCTSTR pszDigest = "~";
  LPCTSTR pszNext = "";   // template on success
  LPCTSTR pszError = "";  // template on failure
  bool bOpensMailStore = true;
  // The login commands build the user context and check the session (or
  // not) in their own way; the skeleton then stops after step 6.
  bool bChecksSession = true;
};

// The state the command's own step (9) works on.
class CHandlerStep {
 public:
  CHandlerStep(CHttpServerContext* ctxt, CCommonInformation& information, CRequestLog& log,
               CTemplatePage& page)
      : m_pCtxt(ctxt), m_information(information), m_log(log), m_page(page) {}

  CHttpServerContext* GetContext() const { return m_pCtxt; }
  CCommonInformation& GetInformation() const { return m_information; }
  const CString& GetInstallFolder() const { return m_information.GetInstallFolder(); }
  // The request's log entry (a command may set its extra values).
  CRequestLog& GetLog() const { return m_log; }
  // The page context the template is rendered from.
  CTemplatePage& GetPage() const { return m_page; }
  // The user context of a command that names a user; null otherwise.
  CUserContext* GetUserContext() const { return m_pUser; }
  void SetUserContext(CUserContext* user) { m_pUser = user; }

  int GetResult() const { return m_nResult; }
  void SetResult(int code) { m_nResult = code; }
  // The template to render: Next on success, Error otherwise.
  bool UsesNext() const { return m_bNext; }
  void UseNext() { m_bNext = true; }
  void UseError() { m_bNext = false; }

 private:
  CHttpServerContext* m_pCtxt;
  CCommonInformation& m_information;
  CRequestLog& m_log;
  CTemplatePage& m_page;
  CUserContext* m_pUser = nullptr;  // not owned
  int m_nResult = 0;
  bool m_bNext = false;
};

typedef std::function<void(CHandlerStep& step)> HandlerWork;

class CHandlerSkeleton {
 public:
  CHandlerSkeleton(CQnExtension* extension, CHttpServerContext* ctxt,
                   const HandlerCommand& command);

  // Runs the steps; work is step 9, called only when the user, the session
  // and the store are in place.
  void Run(const HandlerWork& work);

 private:
  // Steps 5 to 8; user receives the user context when one is built.
  int PrepareUser(CHandlerStep& step, std::unique_ptr<CUserContext>& user);
  // Step 12: Next or Error with the result; 0 or the rendering's code.
  int RenderTemplate(const CHandlerStep& step);

  CQnExtension* m_pExtension;
  CHttpServerContext* m_pCtxt;
  const HandlerCommand& m_command;
};

// UserName or Digest given: present and not "~".
bool IsParameterGiven(LPCTSTR value);
