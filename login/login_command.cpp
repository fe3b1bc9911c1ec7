// Login: proves the user against the mail server and starts the session.
#include "base/common_information.h"
#include "login/command_frame.h"
#include "login/login_session.h"
#include "login/qn_entry_extension.h"
#include "web/handler_skeleton.h"

void CQnEntryExtension::Login(CHttpServerContext* ctxt, LPTSTR next, LPTSTR error, LPTSTR digest,
                              LPTSTR userName, LPTSTR password) {
  HandlerCommand command = MakeLoginCommand("Login", next, error, digest, userName);
  // A refused login asks again with the name kept, whatever refused it.
  command.fnFillPage = [userName](CHandlerStep& step) {
    // userName is captured by value as a pointer, so the name shown is the request's own
    // parameter.
    if (IsParameterGiven(userName)) step.GetPage().SetTypedUserName(userName);
  };
  CHandlerSkeleton(this, ctxt, command).Run([&](CHandlerStep& step) {
    CUserContext& user = *step.GetUserContext();
    CLoginSession session(user);
    // A missing password becomes an empty string, so the session calls never receive null.
    const char* typed = IsParameterGiven(password) ? password : "";
    // With re-login enabled the duplicate gate is skipped, and CreateSession may renew a live
    // session of this same client instead of refusing it.
    bool renew = step.GetInformation().GetEnableReLogin();
    // CreateSession runs only when renewal is on or the gate let the login through.
    if ((renew || session.CheckDuplicateLogin(ctxt, userName, typed)) &&
        session.CreateSession(ctxt, typed, renew)) {
      step.GetPage().SetDigest(user.GetDigest());
      step.GetPage().SetSessionHeld();
      SetDigestCookie(step, user.GetDigest());
      step.UseNext();
    } else {
      step.GetPage().SelectFormFolder();
      step.UseError();
    }
    // The result is whatever error the gate or CreateSession left in the context, success
    // included.
    step.SetResult(user.GetError());
  });
}
