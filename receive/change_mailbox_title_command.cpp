// ChangeMailboxTitle: the title a mailbox shows, kept in the user's
// mailbox.ini. It works on the file alone and opens no store.
#include "base/file_utils.h"
#include "base/mailbox_profile.h"
#include "base/request_log.h"
#include "base/result_codes.h"
#include "base/text_utils.h"
#include "receive/mailbox_title_entry.h"
#include "receive/qn_pull_extension.h"
#include "receive/receive_frame.h"
#include "web/mailbox_title.h"

namespace {

// True only when the name may carry a title, mailbox.ini already exists, the entry is accepted and
// the save succeeds. A missing title file is never created here.
bool SetTitle(const CString& titleFile, LPCTSTR name, const CString& title) {
  if (!IsTitledMailboxName(name) || !FileExists(titleFile)) return false;
  CMailboxProfile titles(titleFile);
  if (!SetMailboxTitleEntry(titles.GetMailboxTitleList(), name, title)) return false;
  return titles.Save();
}

void DoChangeMailboxTitle(CHandlerStep& step, LPCTSTR name, LPCTSTR title) {
  // This one cleaned title is shown on the page, stored and logged, so all three agree.
  const CString storable = WithoutLineEnds(title);
  FillMailboxFields(step, name);
  // The page shows the requested title even when setting it fails.
  step.GetPage().SetSecondMailbox(storable);
  const bool set = SetTitle(step.GetPage().GetTitleFilePath(), name, storable);
  // Either way the next page is used afterwards.
  step.SetResult(set ? I_CHANGEMAILBOXTITLE : E_CHANGEMAILBOXTITLE);
  step.GetLog().SetExtraValue(1, name);
  step.GetLog().SetExtraValue(2, storable);
  step.UseNext();
}

}  // namespace

void CQnPullExtension::ChangeMailboxTitle(CHttpServerContext* ctxt, LPTSTR mailboxName,
                                          LPTSTR mailboxTitle, LPTSTR next, LPTSTR error,
                                          LPTSTR digest, LPTSTR userName) {
  HandlerCommand command =
      MakeHandlerCommand("ChangeMailboxTitle", 2, next, error, digest, userName);
  // The lambda captures the request's raw parameters by reference, and it runs while Run is still
  // on the stack.
  CHandlerSkeleton(this, ctxt, command).Run([&](CHandlerStep& step) {
    DoChangeMailboxTitle(step, mailboxName, mailboxTitle);
  });
}
