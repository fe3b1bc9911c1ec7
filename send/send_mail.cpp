#include "send/send_mail.h"

#include <memory>

#include "base/common_information.h"
#include "base/path_utils.h"
#include "base/profile_choices.h"
#include "base/result_codes.h"
#include "base/socket_utils.h"
#include "base/text_utils.h"
#include "base/user_information.h"
#include "base/user_profile.h"
#include "mail/mime/mime_entity.h"
#include "mail/net/mail_server.h"
#include "mail/net/smtp_client.h"
#include "send/attachment_files.h"
#include "send/forward_attachment.h"
#include "send/forward_message.h"
#include "send/recipient_expansion.h"
#include "send/recipient_lookup.h"
#include "send/signature_text.h"
#include "send/user_work_folder.h"
#include "web/handler_skeleton.h"
#include "web/user_context.h"

namespace {

const char kLogName[] = "SendMail";
constexpr int kLogLevel = 2;
constexpr int kLocalHostRoom = 255;
const char kCacheFolderName[] = "cache";

// The sender and the message's settings: the user's, with the form's
// priority when the form names one of the table.
void FillSender(const CUserProfile& settings, const SendMailRequest& request, SmtpRequest& smtp) {
  smtp.server = settings.GetSndServerName();
  smtp.port = int(settings.GetSndPortNumber());
  smtp.accountName = settings.GetUserName();
  if (smtp.accountName.IsEmpty()) smtp.accountName = request.pszUserName;
  smtp.fullName = settings.GetFullName();
  smtp.mailAddress = settings.GetMailAddress();
  // "@example.com" completes the account name.
  if (smtp.mailAddress[0] == '@') smtp.mailAddress = smtp.accountName + smtp.mailAddress;
  smtp.replyTo = settings.GetReplyTo();
  smtp.priority = settings.GetPriorityNumber();
  LookupPriority(request.pszPriority, smtp.priority);
  smtp.encodeType = settings.GetEncodeTypeNumber();
  char host[kLocalHostRoom];
  GetLocalHostAddress(host, sizeof host);
  smtp.localHost = host;
}

void FillMessage(const SendMailRequest& request, SmtpRequest& smtp) {
  smtp.to = GivenText(request.pszTo);
  smtp.cc = GivenText(request.pszCc);
  smtp.bcc = GivenText(request.pszBcc);
  smtp.references = GivenText(request.pszReferences);
  smtp.subject = GivenText(request.pszSubject);
  smtp.body = GivenText(request.pszBody);
}

// Every address-book reference of To, Cc and Bcc, in this order; at the
// first field that keeps one, its unresolved references go to the page and
// the log and the send ends with 29.
bool ExpandRecipientFields(CHandlerStep& step, const char* loginName, SmtpRequest& smtp) {
  std::unique_ptr<CRecipientLookup> lookup =
      CreateRecipientLookup(step.GetInformation(), loginName, &step.GetLog());
  for (CString* field : {&smtp.to, &smtp.cc, &smtp.bcc}) {
    if (field->IsEmpty() || ExpandRecipients(*lookup, *field)) continue;
    step.GetPage().SetMessageArgument(1, *field);
    step.GetLog().SetExtraValue(1, *field);
    step.SetResult(E_NOMAILADDRESS);
    return false;
  }
  return true;
}

// The form's attachments as files, then the forwarded message when the form
// names one.
int MakeAttachments(CHandlerStep& step, const SendMailRequest& request,
                    CAttachmentFiles& attachments) {
  const CString cache = JoinPath(step.GetUserContext()->GetUserFolder(), kCacheFolderName);
  if (int code = MakeAttachmentFiles(step.GetInformation(), request.pszUserName, cache,
                                     request.pending, attachments.Files(), attachments.Names())) {
    return code;
  }
  if (!IsParameterGiven(request.pszForwardMessage)) return RESULT_SUCCESS;
  // The message file lies where the store keeps it: the cache of an IMAP4
  // account, the user's own mail folders of a POP account.
  const CMailServer* store = step.GetUserContext()->GetStore();
  if (!store) return E_OPENMAILFILE;
  CMimeEntity message;
  if (int code = LoadForwardMessage(store->GetMessageFileRoot().GetPath(),
                                    request.pszForwardMessage, message)) {
    return code;
  }
  return AttachForwardMessage(step.GetInformation(), request.pszUserName, message,
                              attachments.Files(), attachments.Names());
}

// An entry in To, Cc or Bcc: a field of blanks and commas names no one.
bool HasRecipient(const SendMailRequest& request) {
  for (LPCTSTR field : {request.pszTo, request.pszCc, request.pszBcc}) {
    CStringList entries;
    SplitQuotedToList(GivenText(field), entries, ',', true);
    for (const CString& entry : entries) {
      if (!entry.IsEmpty()) return true;
    }
  }
  return false;
}

void DoSendMail(CHandlerStep& step, const SendMailRequest& request, CAttachmentFiles& attachments) {
  CopyUserSettings(step);
  if (!HasRecipient(request)) {
    step.SetResult(E_NORECIPIENT);
    return;
  }
  const CUserInformation* user = step.GetUserContext()->GetUser();
  const CUserProfile* settings = user->GetProfile();
  if (!settings) return;
  SmtpRequest smtp;
  FillSender(*settings, request, smtp);
  FillMessage(request, smtp);
  AppendSignature(step.GetInformation(), user->GetLoginName(), *settings, request.nSignature,
                  smtp.body);
  if (!ExpandRecipientFields(step, user->GetLoginName(), smtp)) return;
  int result = MakeAttachments(step, request, attachments);
  if (result == RESULT_SUCCESS) {
    smtp.files = attachments.Files();
    smtp.names = attachments.Names();
    smtp.deleteFiles = true;
    attachments.HandOver();
    result = SmtpSendMail(smtp);
  }
  step.SetResult(result);
  if (result == RESULT_SUCCESS) step.UseNext();
}

// The letter as posted, for the page after the send: a refused send shows
// it again to be put right.
PostedLetter MakePostedLetter(const SendMailRequest& request) {
  PostedLetter letter;
  letter.to = GivenText(request.pszTo);
  letter.cc = GivenText(request.pszCc);
  letter.bcc = GivenText(request.pszBcc);
  letter.subject = GivenText(request.pszSubject);
  letter.body = GivenText(request.pszBody);
  return letter;
}

}  // namespace

int SendMail(CQnExtension* extension, CHttpServerContext* ctxt, CCommonInformation& information,
             const SendMailRequest& request) {
  CString workFolder;
  GetUserWorkFolder(information, request.pszUserName, workFolder);
  CAttachmentFiles attachments(request.files, request.names, workFolder);
  HandlerCommand command =
      MakeHandlerCommand(kLogName, kLogLevel, request.pszNext, request.pszError, request.pszDigest,
                         request.pszUserName);
  // To may be empty when Cc or Bcc names someone. A letter to no one comes
  // back to the user (so the session is checked) without asking the mail
  // server.
  if (HasRecipient(request)) command.pfnOpenMailStore = &CUserContext::OpenMailStore;
  const PostedLetter letter = MakePostedLetter(request);
  command.fnFillPage = [&letter](CHandlerStep& step) { step.GetPage().SetPostedLetter(letter); };
  return CHandlerSkeleton(extension, ctxt, command).RunWith(information, [&](CHandlerStep& step) {
    DoSendMail(step, request, attachments);
  });
}
