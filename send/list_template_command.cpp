// ListTemplate: the page of the user's mail templates, which the page lists
// itself while it is rendered.
#include "base/result_codes.h"
#include "send/compose_commands.h"
#include "send/qn_post_extension.h"
#include "web/handler_skeleton.h"

void DoListTemplate(CHandlerStep& step) {
  CopyUserSettings(step);
  step.SetResult(RESULT_SUCCESS);
  step.UseNext();
}

void CQnPostExtension::ListTemplate(CHttpServerContext* ctxt, LPTSTR next, LPTSTR error,
                                    LPTSTR digest, LPTSTR userName) {
  HandlerCommand command = MakeHandlerCommand("ListTemplate", 1, next, error, digest, userName);
  command.pfnOpenMailStore = &CUserContext::OpenMailStore;
  CHandlerSkeleton(this, ctxt, command).Run(DoListTemplate);
}
