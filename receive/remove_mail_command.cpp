// RemoveMail and RemoveSelectMail: messages of a mailbox removed (the store
// moves them to the trash first), named by their lists of sequence numbers
// and unique ids, or ticked on a list page.
#include "base/common_information.h"
#include "base/request_log.h"
#include "base/result_codes.h"
#include "receive/qn_pull_extension.h"
#include "receive/raw_mail_form.h"
#include "receive/receive_frame.h"
#include "receive/user_context_receive.h"
#include "web/user_context.h"

namespace {

const char kLogName[] = "RemoveMail";
constexpr int kLogLevel = 2;

void DoRemoveMail(CHandlerStep& step, LPCTSTR mailbox, LPCTSTR seqNo, LPCTSTR uid) {
  step.UseNext();
  step.SetResult(E_INVALIDPARAMETER);
  CMailboxSelection selection(GetStore(step), mailbox);
  if (!selection.IsSelected()) return;
  FillMailboxFields(step, mailbox);
  const bool removed = RemoveMessages(*step.GetUserContext(), seqNo, GivenText(uid));
  step.SetResult(removed ? I_REMOVEMAIL : E_REMOVEMAIL);
}

void RunRemoveMail(CQnExtension* extension, CHttpServerContext* ctxt, LPCTSTR mailbox, LPCTSTR next,
                   LPCTSTR error, LPCTSTR digest, LPCTSTR userName, LPCTSTR seqNo, LPCTSTR uid) {
  HandlerCommand command = MakeReceiveCommand(kLogName, kLogLevel, next, error, digest, userName,
                                              IsParameterGiven(seqNo));
  CHandlerSkeleton(extension, ctxt, command).Run([&](CHandlerStep& step) {
    DoRemoveMail(step, mailbox, seqNo, uid);
  });
}

}  // namespace

void CQnPullExtension::RemoveMail(CHttpServerContext* ctxt, LPTSTR mailbox, LPTSTR next,
                                  LPTSTR error, LPTSTR digest, LPTSTR userName, LPTSTR seqNo,
                                  LPTSTR uid) {
  RunRemoveMail(this, ctxt, mailbox, next, error, digest, userName, seqNo, uid);
}

void CQnPullExtension::RemoveSelectMail(CHttpServerContext* ctxt, LPVOID data, DWORD length) {
  {
    CCommonInformation information;
    if (int configuration = information.GetError()) {
      CRequestLog log("unknown", &information, ctxt, "RemoveSelectMail", kLogLevel);
      log.Write(configuration);
      ShowErrorPage(ctxt, configuration);
      return;
    }
  }
  if (RawFormHoldsNul(static_cast<const char*>(data), int(length))) {
    // Read cut at its NUL, a field would name something else.
    ctxt->SetStatusCode(400);
    OnParseError(ctxt, 400);
    return;
  }
  RawMailForm form;
  ParseRawForm(static_cast<const char*>(data), int(length), form);
  const CString* f = form.fields;
  // Without a ticked box the command lacks its messages.
  const bool ticked = !f[RawMailForm::kSeqNo].IsEmpty();
  RunRemoveMail(this, ctxt, f[RawMailForm::kMailbox], f[RawMailForm::kNext], f[RawMailForm::kError],
                f[RawMailForm::kDigest], f[RawMailForm::kUserName],
                ticked ? f[RawMailForm::kSeqNo].c_str() : "~",
                ticked ? f[RawMailForm::kUid].c_str() : "~");
}
