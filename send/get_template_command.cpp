// GetTemplate: one mail template loaded into the page.
#include "base/path_utils.h"
#include "base/result_codes.h"
#include "send/compose_commands.h"
#include "send/qn_post_extension.h"
#include "web/handler_skeleton.h"

void DoGetTemplate(CHandlerStep& step, short templateType, LPCTSTR fileName) {
  CopyUserSettings(step);
  // Drive and folders go ('/' as well as '\', at character boundaries), so
  // the name can only address a file directly inside the template folder.
  step.GetPage().LoadMessageTemplate(templateType, GetFileNamePart(fileName));
  step.SetResult(RESULT_SUCCESS);
  step.UseNext();
}

void CQnPostExtension::GetTemplate(CHttpServerContext* ctxt, LPTSTR next, LPTSTR error,
                                   LPTSTR digest, LPTSTR userName, short templateType,
                                   LPTSTR fileName) {
  HandlerCommand command = MakeHandlerCommand("GetTemplate", 1, next, error, digest, userName);
  command.pfnOpenMailStore = &CUserContext::OpenMailStore;
  CHandlerSkeleton(this, ctxt, command).Run([&](CHandlerStep& step) {
    DoGetTemplate(step, templateType, fileName);
  });
}
