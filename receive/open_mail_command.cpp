// OpenMail and DisplayMail: one message of a mailbox, with or without links
// to its neighbours.
#include "base/result_codes.h"
#include "mail/mime/mime_entity.h"
#include "mail/net/mail_server.h"
#include "receive/qn_pull_extension.h"
#include "receive/reading_commands.h"
#include "receive/selection_list.h"
#include "receive/user_context_receive.h"
#include "web/user_context.h"

namespace {

// Steps both commands share, once the mailbox was asked for: fetch the
// message. false when there is nothing more to do; result and template are
// then set.
bool FetchMessage(CHandlerStep& step, const CMailboxSelection& selection, LPCTSTR mailbox,
                  LPCTSTR seqNo, const CString& uid, ReceivedObjects& objects) {
  if (!selection.IsSelected()) {
    step.SetResult(RESULT_SUCCESS);
    step.UseError();
    return false;
  }
  FillMailboxFields(step, mailbox);
  objects.pMessage = GetStore(step)->GetMessage(seqNo, uid);
  if (!objects.pMessage) {
    // A server that went silent, ran out of time or sent too much says so.
    const int failed = GetStore(step)->TakeWriteFailure();
    step.SetResult(failed == RESULT_SUCCESS ? E_NOMAIL : failed);
    step.UseError();
    return false;
  }
  CTemplatePage& page = step.GetPage();
  page.SetMessage(objects.pMessage.get());
  page.SetMessageNumber(seqNo);
  page.SetMessageUid(uid);
  return true;
}

}  // namespace

void DoOpenMail(CHandlerStep& step, LPCTSTR mailbox, LPCTSTR seqNo, LPCTSTR uid, short useMailbox,
                ReceivedObjects& objects) {
  CMailboxSelection selection(GetStore(step), mailbox);
  if (!FetchMessage(step, selection, mailbox, seqNo, GivenText(uid), objects)) return;
  CString previousNumber, nextNumber, previousUid, nextUid;
  OpenMessageNeighbours(*step.GetUserContext(), ReadSequenceNumber(seqNo), previousNumber,
                        nextNumber, previousUid, nextUid);
  CTemplatePage& page = step.GetPage();
  page.SetPreviousNumber(previousNumber);
  page.SetNextNumber(nextNumber);
  page.SetPreviousUid(previousUid);
  page.SetNextUid(nextUid);
  CopyUserSettings(step);
  if (useMailbox) AttachMailboxTree(step, objects, false);
  step.SetResult(RESULT_SUCCESS);
  step.UseNext();
  ReportWriteFailure(step);  // marking the message read
}

void DoDisplayMail(CHandlerStep& step, LPCTSTR mailbox, LPCTSTR seqNo, LPCTSTR uid,
                   ReceivedObjects& objects) {
  CMailboxSelection selection(GetStore(step), mailbox);
  if (!FetchMessage(step, selection, mailbox, seqNo, GivenText(uid), objects)) return;
  CTemplatePage& page = step.GetPage();
  page.SetPreviousNumber("");
  page.SetNextNumber("");
  page.SetPreviousUid("");
  page.SetNextUid("");
  step.SetResult(RESULT_SUCCESS);
  step.UseNext();
  ReportWriteFailure(step);  // marking the message read
}

void CQnPullExtension::OpenMail(CHttpServerContext* ctxt, LPTSTR mailbox, LPTSTR next, LPTSTR error,
                                LPTSTR digest, LPTSTR userName, LPTSTR seqNo, LPTSTR uid,
                                short useMailbox, short sortType, short sortReverse) {
  HandlerCommand command =
      MakeReceiveCommand("OpenMail", 2, next, error, digest, userName, IsParameterGiven(seqNo));
  ReceivedObjects objects;
  CHandlerSkeleton(this, ctxt, command).Run([&](CHandlerStep& step) {
    DoOpenMail(step, mailbox, seqNo, uid, useMailbox, objects);
    // The list's order goes back to the list with the message's links.
    step.GetPage().SetSortType(sortType);
    step.GetPage().SetSortReverse(sortReverse != 0);
  });
}

void CQnPullExtension::DisplayMail(CHttpServerContext* ctxt, LPTSTR mailbox, LPTSTR next,
                                   LPTSTR error, LPTSTR digest, LPTSTR userName, LPTSTR seqNo,
                                   LPTSTR uid) {
  HandlerCommand command =
      MakeReceiveCommand("DisplayMail", 1, next, error, digest, userName, IsParameterGiven(seqNo));
  ReceivedObjects objects;
  CHandlerSkeleton(this, ctxt, command).Run([&](CHandlerStep& step) {
    DoDisplayMail(step, mailbox, seqNo, uid, objects);
  });
}
