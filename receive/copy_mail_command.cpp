// CopyMail and MoveMail: messages of one mailbox copied or moved into
// another, named by its name or by the title the user gave it.
#include "base/file_utils.h"
#include "base/mailbox_profile.h"
#include "base/result_codes.h"
#include "receive/qn_pull_extension.h"
#include "receive/receive_frame.h"
#include "receive/user_context_receive.h"
#include "web/mailbox_title.h"
#include "web/user_context.h"

namespace {

// The mailbox a destination names: a mailbox of that name, else the first
// title entry showing it as title. The pages send names; a title that is
// also another mailbox's name must not turn a copy aside.
CString FindTargetMailbox(CMailServer* store, const CString& titleFile, LPCTSTR destination) {
  if (!HasMailbox(store, destination) && FileExists(titleFile)) {
    CMailboxProfile titles(titleFile);
    for (const CString& entry : titles.GetMailboxTitle()) {
      const CMailboxTitle title(entry);
      if (title.Title.CompareNoCase(destination) == 0) return title.Name;
    }
  }
  return destination;
}

int CopyOrMoveResult(bool done, bool move) {
  if (move) return done ? I_MOVEMAIL : E_MOVEMAIL;
  return done ? I_COPYMAIL : E_COPYMAIL;
}

void DoCopyOrMoveMail(CHandlerStep& step, LPCTSTR source, LPCTSTR destination, LPCTSTR seqNo,
                      LPCTSTR uid, bool move) {
  step.UseNext();
  step.SetResult(RESULT_SUCCESS);
  CMailboxSelection selection(GetStore(step), source);
  if (!selection.IsSelected()) return;
  FillMailboxFields(step, source);
  const CString target =
      FindTargetMailbox(GetStore(step), step.GetPage().GetTitleFilePath(), destination);
  if (target.CompareNoCase(source) == 0) {
    step.SetResult(E_SAMEMAILBOX);
    return;
  }
  // A name from the title file passes the same rule as one from the request;
  // a copy may make the mailbox, so its name must fit a title entry.
  const bool done = IsTitledMailboxName(target) &&
                    CopyMessages(*step.GetUserContext(), seqNo, GivenText(uid), target, move);
  step.SetResult(CopyOrMoveResult(done, move));
}

}  // namespace

void CQnPullExtension::CopyMail(CHttpServerContext* ctxt, LPTSTR srcMailbox, LPTSTR dstMailbox,
                                LPTSTR next, LPTSTR error, LPTSTR digest, LPTSTR userName,
                                LPTSTR seqNo, LPTSTR uid) {
  CopyOrMoveMail(ctxt, srcMailbox, dstMailbox, next, error, digest, userName, seqNo, uid, false);
}

void CQnPullExtension::MoveMail(CHttpServerContext* ctxt, LPTSTR srcMailbox, LPTSTR dstMailbox,
                                LPTSTR next, LPTSTR error, LPTSTR digest, LPTSTR userName,
                                LPTSTR seqNo, LPTSTR uid) {
  CopyOrMoveMail(ctxt, srcMailbox, dstMailbox, next, error, digest, userName, seqNo, uid, true);
}

void CQnPullExtension::CopyOrMoveMail(CHttpServerContext* ctxt, LPTSTR srcMailbox,
                                      LPTSTR dstMailbox, LPTSTR next, LPTSTR error, LPTSTR digest,
                                      LPTSTR userName, LPTSTR seqNo, LPTSTR uid, bool move) {
  HandlerCommand command = MakeReceiveCommand(move ? "MoveMail" : "CopyMail", 2, next, error,
                                              digest, userName, IsParameterGiven(seqNo));
  CHandlerSkeleton(this, ctxt, command).Run([&](CHandlerStep& step) {
    DoCopyOrMoveMail(step, srcMailbox, dstMailbox, seqNo, uid, move);
  });
}
