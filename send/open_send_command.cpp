// OpenSend: the compose page of a new message.
#include "base/result_codes.h"
#include "send/compose_commands.h"
#include "send/compose_settings.h"
#include "send/qn_post_extension.h"
#include "web/handler_skeleton.h"

void DoOpenSend(CHandlerStep& step, LPCTSTR toAddress) {
  // Only a given ToAddress is put on the page. The table's "~" default leaves the page's address
  // text as it is.
  if (IsParameterGiven(toAddress)) step.GetPage().SetAddressText(toAddress);
  ShowComposeSettings(step);
  step.SetResult(RESULT_SUCCESS);
  // After success, UseNext makes the skeleton render Next (wrt_msg.kpx by default) instead of
  // Error.
  step.UseNext();
}

void CQnPostExtension::OpenSend(CHttpServerContext* ctxt, LPTSTR next, LPTSTR error, LPTSTR digest,
                                LPTSTR userName, LPTSTR toAddress) {
  HandlerCommand command = MakeHandlerCommand("OpenSend", 1, next, error, digest, userName);
  // With the store opener set, the skeleton opens the user's mail store as well as checking the
  // session before this step runs.
  command.pfnOpenMailStore = &CUserContext::OpenMailStore;
  CHandlerSkeleton(this, ctxt, command).Run([&](CHandlerStep& step) {
    DoOpenSend(step, toAddress);
  });
}
