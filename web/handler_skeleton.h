// The one sequence of steps every command handler follows (all but Default
// and the diagnostic upload page):
//   1 configuration, 2 log entry, 3 stop with the bare error page when the
//   configuration failed, 4 page context (result 16), 5 user context when
//   UserName is given, 6 user's names into the page, 7 session check,
//   8 mail store, 9 the command's own work, 10 user context gone,
//   11 result logged, 12 template rendered (Next or Error), 13 page context
//   gone and the bare error page when rendering failed. A command that only
//   read its store (the lock shared) ends the mail-server session across
//   10 to 12: the closing command is sent at 10, its answer read after 12
//   and the page is sent, so the client does not wait for it. Such a
//   command may also do 9 and 12 while the mail server checks the password
//   at 8, where its store can: the page then goes out only once the server
//   has accepted the login, and a refused login gets the page it would
//   have had without.
//   A command that writes the whole response itself renders no template:
//   any failure gets the bare error page of its code.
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

class CHandlerStep;

typedef std::function<void(CHandlerStep& step)> HandlerWork;

// What a command tells the skeleton.
struct HandlerCommand {
  const char* pszLogName = "";  // the command's name in the request log
  int nLogLevel = 1;
  LPCTSTR pszUserName = "~";  // "~" when not given
  LPCTSTR pszDigest = "~";
  LPCTSTR pszNext = "";   // template on success
  LPCTSTR pszError = "";  // template on failure
  // Step 8: how the command opens the user's mail store; null opens none.
  // The command names it, so that the mail clients link only into the
  // modules whose commands open a store.
  bool (CUserContext::*pfnOpenMailStore)() = nullptr;
  // The login commands build the user context and check the session (or
  // not) in their own way; the skeleton then stops after step 6.
  bool bChecksSession = true;
  // False when a parameter the command needs (besides UserName) is missing:
  // the result is then 16 ahead of any other failure, and the user steps
  // run only for an optional user, whose page still shows user or level.
  bool bParametersGiven = true;
  // Set: UserName is optional. Without it this puts the level the page is
  // for into the page (0, or the code of a level refused); with it nothing
  // of the user reaches the page before the session holds, and then the
  // user's names, level and a copy of the settings do.
  std::function<int(CHandlerStep& step)> fnSelectLevel;
  // The command's work writes the whole response: no template is rendered
  // and a failure answers with the bare error page of its code.
  bool bRawResponse = false;
  // Fills the page from the request before the user steps, whatever they
  // give; may be empty.
  HandlerWork fnFillPage;
  // The command's own work (step 9) where it can be done while the mail
  // server checks the password: it asks nothing of the server and writes
  // nothing but what selecting a mailbox repairs. False when it cannot be
  // done so; the page is then filled again and step 9 runs as usual. May
  // be empty.
  std::function<bool(CHandlerStep& step)> fnWorkAhead;
  // Once the server accepted the login: whether what the work ahead read
  // still holds (a mailbox it could only look up is selected now, and left
  // after the page is sent). False drops that work as above. Empty: it
  // holds.
  std::function<bool(CHandlerStep& step)> fnConfirmAhead;
};

// The fields every command names; the others keep their defaults.
HandlerCommand MakeHandlerCommand(const char* logName, int logLevel, LPCTSTR next, LPCTSTR error,
                                  LPCTSTR digest, LPCTSTR userName);

// The state the command's own step (9) works on.
class CHandlerStep {
 public:
  CHandlerStep(CHttpServerContext* ctxt, CCommonInformation& information, CRequestLog& log,
               CTemplatePage& page)
      : m_pCtxt(ctxt), m_information(information), m_log(log), m_page(page) {}

  CHttpServerContext* GetContext() const { return m_pCtxt; }
  CCommonInformation& GetInformation() const { return m_information; }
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

class CHandlerSkeleton {
 public:
  CHandlerSkeleton(CQnExtension* extension, CHttpServerContext* ctxt,
                   const HandlerCommand& command);

  // Runs the steps; work is step 9, called only when steps 5 to 8 succeeded
  // (for an optional user not given: when the level was accepted).
  void Run(const HandlerWork& work);
  // Steps 2 and 4 to 12 over a configuration the caller built and found
  // sound; 0, or the code the caller answers with the bare error page.
  int RunWith(CCommonInformation& information, const HandlerWork& work);
  // The page filled and steps 5 to 8 on step; user receives the user
  // context when one is built. 0 or the first failure's code.
  int Prepare(CHandlerStep& step, std::unique_ptr<CUserContext>& user);

 private:
  bool IsUserOptional() const { return bool(m_command.fnSelectLevel); }
  // Steps 5 and 6, or the level of a request without its optional user.
  int PrepareUser(CHandlerStep& step, std::unique_ptr<CUserContext>& user);
  // Steps 7 and 8.
  int OpenSession(CHandlerStep& step, CUserContext& user);
  // What a session that holds shows on the page (end of step 7).
  void ShowSession(CHandlerStep& step, CUserContext& user);
  // Steps 9 and 12 while the mail server checks the password, when the
  // command can; otherwise the page is left as it was.
  void WorkAhead(CHandlerStep& step);
  // The written page, result and page context as steps 4 to 7 left them,
  // as if no work was done ahead.
  void DropWorkAhead(CHandlerStep& step);
  // The end of a request whose page was made ahead and held.
  int SendAhead(const CHandlerStep& step, std::unique_ptr<CUserContext>& user);
  // Step 10, or its first half when the rest may wait for the page.
  void EndSessionOrBegin(std::unique_ptr<CUserContext>& user);
  // Step 12: Next or Error with the result; 0 or the rendering's code.
  int RenderTemplate(const CHandlerStep& step);

  CQnExtension* m_pExtension;
  CHttpServerContext* m_pCtxt;
  const HandlerCommand& m_command;
  bool m_bRenderedAhead = false;  // steps 9 and 12 are done
};

// UserName or Digest given: present and not "~".
bool IsParameterGiven(LPCTSTR value);
// The value of a parameter, empty when it was not given.
CString GivenText(LPCTSTR value);

// The page gets a copy of the settings of the step's user, replacing an
// earlier one.
void CopyUserSettings(CHandlerStep& step);
