// CheckNewMail: how many messages the server holds that the saved list lacks.
#include "base/result_codes.h"
#include "mail/net/mail_server.h"
#include "receive/qn_pull_extension.h"
#include "receive/reading_commands.h"

void DoCheckNewMail(CHandlerStep& step, LPCTSTR mailbox) {
  // Success and the next page are set before selecting. A mailbox that cannot be selected
  // therefore still answers with success, but without mailbox fields or a count.
  step.SetResult(RESULT_SUCCESS);
  step.UseNext();
  // The selection stays in force for the rest of the scope, so the count is taken while the
  // mailbox is selected.
  CMailboxSelection selection(GetStore(step), mailbox);
  if (!selection.IsSelected()) return;
  FillMailboxFields(step, mailbox);
  step.GetPage().SetNewMailCount(GetStore(step)->CountNewMessages());
}

void CQnPullExtension::CheckNewMail(CHttpServerContext* ctxt, LPTSTR mailbox, LPTSTR next,
                                    LPTSTR error, LPTSTR digest, LPTSTR userName) {
  HandlerCommand command = MakeReceiveCommand("CheckNewMail", 1, next, error, digest, userName);
  CHandlerSkeleton(this, ctxt, command).Run([&](CHandlerStep& step) {
    DoCheckNewMail(step, mailbox);
  });
}
