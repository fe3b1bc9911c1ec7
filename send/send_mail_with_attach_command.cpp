// SendMailWithAttach: the send of a compose form posted as
// multipart/form-data, with uploaded files and ticked attachments of a
// forwarded message. The form is read first without writing anything; the
// send makes the attachment files once the user and the session hold.
#include "base/common_information.h"
#include "base/request_log.h"
#include "platform/decimal.h"
#include "send/qn_post_extension.h"
#include "send/send_mail.h"
#include "send/upload_form.h"
#include "send/upload_form_parser.h"

namespace {

const char kLogName[] = "SendMailWithAttach";
constexpr int kLogLevel = 2;
// The form has not been read when the configuration fails.
const char kUnknownUser[] = "unknown";

// The texts point into the form, which outlives the send.
SendMailRequest MakeSendRequest(const CUploadForm& form) {
  SendMailRequest request;
  request.pszNext = form.GetValue(UploadField::kNext);
  request.pszError = form.GetValue(UploadField::kError);
  request.pszDigest = form.GetValue(UploadField::kDigest);
  request.pszUserName = form.GetValue(UploadField::kUserName);
  request.pszForwardMessage = form.GetValue(UploadField::kForwardMessage);
  request.pszReferences = form.GetValue(UploadField::kReferences);
  request.pszPriority = form.GetValue(UploadField::kPriority);
  request.nSignature = decimal::ToInt32(form.GetValue(UploadField::kSignature));
  request.pszTo = form.GetValue(UploadField::kTo);
  request.pszCc = form.GetValue(UploadField::kCc);
  request.pszBcc = form.GetValue(UploadField::kBcc);
  request.pszSubject = form.GetValue(UploadField::kSubject);
  request.pszBody = form.GetValue(UploadField::kBody);
  request.pending = form.GetAttachments();
  return request;
}

}  // namespace

void CQnPostExtension::SendMailWithAttach(CHttpServerContext* ctxt, LPVOID data, DWORD length) {
  CCommonInformation information;
  if (int configuration = information.GetError()) {
    CRequestLog log(kUnknownUser, &information, ctxt, kLogName, kLogLevel);
    log.Write(configuration);
    ShowErrorPage(ctxt, configuration);
    return;
  }
  CUploadForm form;
  ParseUploadForm(ctxt, static_cast<const char*>(data), length, form);
  if (form.HoldsNul()) {
    // Sent as read, a field would be cut at its NUL: a bad request, as a
    // URL-encoded one would be.
    ctxt->SetStatusCode(400);
    OnParseError(ctxt, 400);
    return;
  }
  const SendMailRequest request = MakeSendRequest(form);
  if (int failed = SendMail(this, ctxt, information, request)) ShowErrorPage(ctxt, failed);
}
