// MailboxList, CreateMailbox, RemoveMailbox and RenameMailbox: the user's
// mailboxes in the user's order, and the store's changes to them. Every
// name from the request passes the mailbox-name rule before the store sees
// it; the inbox and the trash stay as they are. A new name must also fit a
// title entry; a mailbox that has another still opens, goes and is renamed.
#include "base/file_utils.h"
#include "base/mailbox_profile.h"
#include "base/request_log.h"
#include "base/result_codes.h"
#include "mail/store/mailbox_name.h"
#include "receive/mailbox_title_entry.h"
#include "receive/qn_pull_extension.h"
#include "receive/receive_frame.h"
#include "web/mailbox_title.h"

namespace {

// A name a rename or removal may touch, on either side: the inbox and
// the trash stay as they are.
bool IsChangeableMailbox(const char* name) {
  return IsValidMailboxName(name) && !IsPermanentMailbox(name);
}

void DoMailboxList(CHandlerStep& step, LPCTSTR mailbox, ReceivedObjects& objects) {
  step.SetResult(RESULT_SUCCESS);
  FillMailboxFields(step, GivenText(mailbox));
  AttachMailboxTree(step, objects, true);
  if (objects.pMailboxList) step.UseNext();
}

void DoCreateMailbox(CHandlerStep& step, LPCTSTR mailbox) {
  FillMailboxFields(step, mailbox);
  CMailServer* store = GetStore(step);
  // A mailbox that is there already (in any letter case) is not made again.
  const bool made = store && IsTitledMailboxName(mailbox) && !HasMailbox(store, mailbox) &&
                    store->MakeMailbox(mailbox);
  step.SetResult(made ? I_CREATEMAILBOX : E_CREATEMAILBOX);
  step.GetLog().SetExtraValue(1, mailbox);
  step.UseNext();
}

void DoRemoveMailbox(CHandlerStep& step, LPCTSTR mailbox) {
  FillMailboxFields(step, mailbox);
  CMailServer* store = GetStore(step);
  const bool removed = store && IsChangeableMailbox(mailbox) && store->DeleteMailbox(mailbox);
  step.SetResult(removed ? I_REMOVEMAILBOX : E_REMOVEMAILBOX);
  step.GetLog().SetExtraValue(1, mailbox);
  step.UseNext();
}

// The titles of the old name follow the mailbox to its new name.
void MoveTitles(const CString& titleFile, LPCTSTR oldName, LPCTSTR newName) {
  if (!FileExists(titleFile)) return;
  CMailboxProfile titles(titleFile);
  if (RenameTitleEntries(titles.GetMailboxTitleList(), oldName, newName)) titles.Save();
}

void DoRenameMailbox(CHandlerStep& step, LPCTSTR oldName, LPCTSTR newName) {
  FillMailboxFields(step, oldName);
  step.GetPage().SetSecondMailbox(newName);
  CMailServer* store = GetStore(step);
  const bool renamed = store && IsChangeableMailbox(oldName) && IsChangeableMailbox(newName) &&
                       IsTitledMailboxName(newName) && store->ChangeMailboxName(oldName, newName);
  if (renamed) MoveTitles(step.GetPage().GetTitleFilePath(), oldName, newName);
  step.SetResult(renamed ? I_RENAMEMAILBOX : E_RENAMEMAILBOX);
  step.GetLog().SetExtraValue(1, oldName);
  step.GetLog().SetExtraValue(2, newName);
  step.UseNext();
}

}  // namespace

void CQnPullExtension::MailboxList(CHttpServerContext* ctxt, LPTSTR next, LPTSTR error,
                                   LPTSTR digest, LPTSTR userName, LPTSTR mailbox) {
  HandlerCommand command = MakeReceiveCommand("MailboxList", 2, next, error, digest, userName);
  ReceivedObjects objects;
  CHandlerSkeleton(this, ctxt, command).Run([&](CHandlerStep& step) {
    DoMailboxList(step, mailbox, objects);
  });
}

void CQnPullExtension::CreateMailbox(CHttpServerContext* ctxt, LPTSTR mailbox, LPTSTR next,
                                     LPTSTR error, LPTSTR digest, LPTSTR userName) {
  HandlerCommand command = MakeReceiveCommand("CreateMailbox", 2, next, error, digest, userName);
  CHandlerSkeleton(this, ctxt, command).Run([&](CHandlerStep& step) {
    DoCreateMailbox(step, mailbox);
  });
}

void CQnPullExtension::RemoveMailbox(CHttpServerContext* ctxt, LPTSTR mailbox, LPTSTR next,
                                     LPTSTR error, LPTSTR digest, LPTSTR userName) {
  HandlerCommand command = MakeReceiveCommand("RemoveMailbox", 2, next, error, digest, userName);
  CHandlerSkeleton(this, ctxt, command).Run([&](CHandlerStep& step) {
    DoRemoveMailbox(step, mailbox);
  });
}

void CQnPullExtension::RenameMailbox(CHttpServerContext* ctxt, LPTSTR oldMailbox, LPTSTR newMailbox,
                                     LPTSTR next, LPTSTR error, LPTSTR digest, LPTSTR userName) {
  HandlerCommand command = MakeReceiveCommand("RenameMailbox", 2, next, error, digest, userName);
  CHandlerSkeleton(this, ctxt, command).Run([&](CHandlerStep& step) {
    DoRenameMailbox(step, oldMailbox, newMailbox);
  });
}
