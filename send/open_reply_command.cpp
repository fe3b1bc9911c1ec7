// OpenReply and OpenForward: the compose page over a message of a mailbox.
#include "base/result_codes.h"
#include "mail/mime/mime_entity.h"
#include "mail/net/mail_server.h"
#include "mail/store/mailbox_selection.h"
#include "send/compose_commands.h"
#include "send/compose_settings.h"
#include "send/qn_post_extension.h"
#include "web/handler_skeleton.h"

namespace {

// The request fields of OpenReply and OpenForward, gathered so both share one handler path; their
// order is the order of the brace lists those two commands pass.
struct BaseMessageRequest {
  LPCTSTR pszMailbox;
  LPCTSTR pszNext;
  LPCTSTR pszError;
  LPCTSTR pszDigest;
  LPCTSTR pszUserName;
  LPCTSTR pszSeqNo;
  LPCTSTR pszUid;
};

// Lends the base message to the page. Previous and next numbers and uids are cleared so the page
// offers no neighbours, and the reply and forward modes are set opposite, so exactly one of them
// holds.
void LendMessage(CHandlerStep& step, CMimeEntity* message, LPCTSTR seqNo, const CString& uid,
                 bool reply) {
  CTemplatePage& page = step.GetPage();
  page.SetMessage(message);
  page.SetMessageNumber(seqNo);
  page.SetPreviousNumber("");
  page.SetNextNumber("");
  page.SetMessageUid(uid);
  page.SetPreviousUid("");
  page.SetNextUid("");
  page.SetReplyMode(reply);
  page.SetForwardMode(!reply);
}

void OpenBaseMessage(CQnExtension* extension, CHttpServerContext* ctxt, const char* logName,
                     const BaseMessageRequest& request, bool reply) {
  HandlerCommand command = MakeHandlerCommand(logName, 1, request.pszNext, request.pszError,
                                              request.pszDigest, request.pszUserName);
  command.pfnOpenMailStore = &CUserContext::OpenMailStore;
  // Without SeqNo there is nothing to answer: the mail server is not asked.
  command.bParametersGiven = IsParameterGiven(request.pszSeqNo);
  std::unique_ptr<CMimeEntity> message;  // outlives the page that shows it
  // The lambda captures message by reference, so what DoOpenBaseMessage stores there stays owned
  // here until Run returns.
  CHandlerSkeleton(extension, ctxt, command).Run([&](CHandlerStep& step) {
    DoOpenBaseMessage(step, request.pszMailbox, request.pszSeqNo, request.pszUid, reply, message);
  });
}

}  // namespace

void DoOpenBaseMessage(CHandlerStep& step, LPCTSTR mailbox, LPCTSTR seqNo, LPCTSTR uid, bool reply,
                       std::unique_ptr<CMimeEntity>& message) {
  CMailServer* store = step.GetUserContext()->GetStore();
  // Selected for this step only: the default mailbox is selected again
  // before the page is rendered, whether the message was found or not.
  CMailboxSelection selection(store, mailbox);
  // A mailbox that cannot be selected still sets result 0, but the error template is rendered.
  if (!selection.IsSelected()) {
    step.SetResult(RESULT_SUCCESS);
    step.UseError();
    return;
  }
  const CString uidText = GivenText(uid);
  step.GetPage().SetMailbox(mailbox);
  step.GetPage().SetSecondMailbox("");
  // Null means the store has no message for this sequence number and uid, and E_NOMAIL is returned
  // with the error template.
  message = store->GetMessage(seqNo, uidText);
  if (!message) {
    step.SetResult(E_NOMAIL);
    step.UseError();
    return;
  }
  // The page gets only a raw pointer; ownership stays with message in the caller.
  LendMessage(step, message.get(), seqNo, uidText, reply);
  ShowComposeSettings(step);
  step.SetResult(RESULT_SUCCESS);
  step.UseNext();
}

void CQnPostExtension::OpenReply(CHttpServerContext* ctxt, LPTSTR mailbox, LPTSTR next,
                                 LPTSTR error, LPTSTR digest, LPTSTR userName, LPTSTR seqNo,
                                 LPTSTR uid) {
  // true sets reply mode on the page.
  OpenBaseMessage(this, ctxt, "OpenReply", {mailbox, next, error, digest, userName, seqNo, uid},
                  true);
}

void CQnPostExtension::OpenForward(CHttpServerContext* ctxt, LPTSTR mailbox, LPTSTR next,
                                   LPTSTR error, LPTSTR digest, LPTSTR userName, LPTSTR seqNo,
                                   LPTSTR uid) {
  // false sets forward mode on the page.
  OpenBaseMessage(this, ctxt, "OpenForward", {mailbox, next, error, digest, userName, seqNo, uid},
                  false);
}
