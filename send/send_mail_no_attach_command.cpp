// SendMailNoAttach: the send of a compose form posted as plain fields.
#include "base/common_information.h"
#include "base/request_log.h"
#include "send/qn_post_extension.h"
#include "send/send_mail.h"

namespace {

const char kLogName[] = "SendMailNoAttach";
constexpr int kLogLevel = 2;

}  // namespace

void CQnPostExtension::SendMailNoAttach(CHttpServerContext* ctxt, LPTSTR next, LPTSTR error,
                                        LPTSTR digest, LPTSTR userName, LPTSTR forwardMessage,
                                        LPTSTR references, LPTSTR priority, short signature,
                                        LPTSTR to, LPTSTR cc, LPTSTR bcc, LPTSTR subject,
                                        LPTSTR body) {
  // Loaded once here and passed by reference to SendMail, which runs the skeleton with this same
  // configuration.
  CCommonInformation information;
  if (int configuration = information.GetError()) {
    // Only a failed configuration is this command's own entry; the send
    // logs under its own name.
    CRequestLog log(userName, &information, ctxt, kLogName, kLogLevel);
    // Any nonzero code ends the command before a request is built. It is logged under the posted
    // userName, which nothing has checked yet.
    log.Write(configuration);
    ShowErrorPage(ctxt, configuration);
    return;
  }
  // Each field is the pointer the server handed in. Members not set keep the header's defaults,
  // and files, names and pending stay empty because this form carries no uploads.
  SendMailRequest request;
  request.pszNext = next;
  request.pszError = error;
  request.pszDigest = digest;
  request.pszUserName = userName;
  request.pszForwardMessage = forwardMessage;
  request.pszReferences = references;
  request.pszPriority = priority;
  // The parameter table has already converted signature to a short (default -1, no signature);
  // widening to int keeps its value.
  request.nSignature = signature;
  request.pszTo = to;
  request.pszCc = cc;
  request.pszBcc = bcc;
  request.pszSubject = subject;
  request.pszBody = body;
  // SendMail renders Next or Error itself and returns 0. A nonzero code means that rendering
  // failed, so only the bare error page is left.
  if (int failed = SendMail(this, ctxt, information, request)) ShowErrorPage(ctxt, failed);
}
