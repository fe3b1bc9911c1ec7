// ForceLogout: ends a session the user can no longer use (another client
// holds it, or it timed out) when the user gives the password.
#include "base/result_codes.h"
#include "login/command_frame.h"
#include "login/login_session.h"
#include "login/qn_entry_extension.h"

void CQnEntryExtension::ForceLogout(CHttpServerContext* ctxt, LPTSTR next, LPTSTR error,
                                    LPTSTR digest, LPTSTR userName, LPTSTR password) {
  HandlerCommand command = MakeLoginCommand("ForceLogout", next, error, digest, userName);
  CHandlerSkeleton(this, ctxt, command).Run([&](CHandlerStep& step) {
    CUserContext& user = *step.GetUserContext();
    CLoginSession session(user);
    user.CheckSession(ctxt, userName, digest);
    switch (user.GetError()) {
      case RESULT_SUCCESS:
        // No mail store is opened, so only the record goes.
        ShowRequestDigest(step, digest);
        session.CloseSession();
        ClearDigestCookie(step);
        break;
      case E_ALREADYLOGIN:
      case E_SESSIONTIMEOUT:
        if (session.CheckSessionPassword(IsParameterGiven(password) ? password : "")) {
          session.DeleteSessionFile();
          ClearDigestCookie(step);
        }
        break;
      default:
        break;
    }
    int result = user.GetError();
    if (result == RESULT_SUCCESS) {
      step.UseNext();
    } else {
      step.UseError();
    }
    step.SetResult(result);
  });
}
