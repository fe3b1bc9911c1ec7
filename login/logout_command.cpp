// Logout: ends a live session with its clean-up.
#include "base/result_codes.h"
#include "login/command_frame.h"
#include "login/login_session.h"
#include "login/qn_entry_extension.h"

void CQnEntryExtension::Logout(CHttpServerContext* ctxt, LPTSTR next, LPTSTR error, LPTSTR digest,
                               LPTSTR userName) {
  HandlerCommand command = MakeLoginCommand("Logout", next, error, digest, userName);
  CHandlerSkeleton(this, ctxt, command).Run([&](CHandlerStep& step) {
    CUserContext& user = *step.GetUserContext();
    CLoginSession session(user);
    user.CheckSession(ctxt, userName, digest);
    int result = user.GetError();
    switch (result) {
      case RESULT_SUCCESS:
        ShowRequestDigest(step, digest);
        if (user.OpenMailStore()) {
          session.CloseSession();
          step.UseNext();
        } else {
          // An unreachable mail server does not keep the session alive: only
          // the clean-up is lost, and the page tells why.
          result = user.GetError();
          session.DeleteSessionFile();
          step.GetPage().SelectFormFolder();
          step.UseError();
        }
        ClearDigestCookie(step);
        break;
      case E_NOLOGIN:
        step.UseNext();
        break;
      case E_SESSIONTIMEOUT:
        session.DeleteSessionFile();
        ClearDigestCookie(step);
        step.UseNext();
        break;
      default:
        step.UseError();
        break;
    }
    step.SetResult(result);
  });
}
