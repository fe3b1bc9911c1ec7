// SendMail: the road of every outgoing message of the send extension, from
// the fields of a compose form to the SMTP session. It runs the handler
// skeleton (session check and the user's mail store, as every command does)
// with the send as the command's own step: the sender from the user's
// settings, the chosen priority and signature, the address-book references
// of the recipient fields expanded, a cached message attached whole when one
// is forwarded, and the SMTP client.
#pragma once
#include "platform/cstring.h"
#include "platform/types.h"
#include "send/pending_attachment.h"

class CCommonInformation;
class CHttpServerContext;
class CQnExtension;

// The fields of a send as the form posts them; "~" is a field not given.
struct SendMailRequest {
  LPCTSTR pszNext = "~";
  LPCTSTR pszError = "back.kpx";
  LPCTSTR pszDigest = "~";
  LPCTSTR pszUserName = "~";
  LPCTSTR pszForwardMessage = "~";  // cache location of a message to attach whole
  LPCTSTR pszReferences = "~";
  LPCTSTR pszPriority = "0";
  int nSignature = -1;  // entry of the user's Signature list; -1 none
  LPCTSTR pszTo = "~";
  LPCTSTR pszCc = "~";
  LPCTSTR pszBcc = "~";
  // The temporary files of uploaded attachments and their names or content
  // types, "\n"-separated and paired by position; empty without uploads.
  CString files;
  CString names;
  // Attachments a posted form announced, made into files once the session
  // holds and the recipients are resolved; they follow files and names.
  PendingAttachments pending;
  LPCTSTR pszSubject = "~";
  LPCTSTR pszBody = "~";
};

// Sends over a configuration that stands and renders Next (sent) or Error
// (16 without UserName, 63 with no recipient in To, Cc or Bcc, the session's
// and store's codes, 29 for an unresolved address-book reference, the codes
// of an attachment that cannot be made (see MakeAttachmentFiles), 30 for a
// forwarded message not in the cache, 20 or 21 when it cannot be attached,
// the SMTP client's codes).
// The temporary files of the request are gone afterwards, whatever ended
// the send. 0, or the rendering's code for the bare error page.
int SendMail(CQnExtension* extension, CHttpServerContext* ctxt, CCommonInformation& information,
             const SendMailRequest& request);
