/*
 * Sends one outgoing message. It splits the attachment lists, builds and checks the envelope,
 * confirms every attachment opens, then connects and runs the SMTP dialogue. The temporary files
 * are deleted afterwards when the request asks for it, whatever the result. Every check that can
 * fail without the network runs before a socket is opened.
 */
#include "mail/net/smtp_client.h"

#include "base/result_codes.h"
#include "base/socket_utils.h"
#include "base/text_utils.h"
#include "mail/net/smtp_dialogue.h"
#include "mail/net/smtp_envelope.h"
#include "platform/file.h"

namespace {

// Checked before connecting, so a vanished file sends nothing at all.
bool AttachmentsReadable(const OutgoingMessage& message) {
  // The composer attaches files only when both lists pair up.
  if (!IsMultipartMessage(message)) return true;
  for (const CString& path : message.files) {
    CFile file;
    // The file is opened only to prove it can be read; composing the message opens it again later.
    if (!fsys::IsFile(path) || !file.Open(path, CFile::kRead)) return false;
  }
  return true;
}

int Deliver(const SmtpRequest& request, const SmtpEnvelope& envelope,
            const OutgoingMessage& message) {
  net::SocketHandle socket(OpenSocket());
  if (!socket.IsValid()) return E_SOCKETOPEN;
  const WORD port = GetServicePort("smtp", "tcp", 25, request.port);
  if (!ConnectSocket(socket.Get(), request.server, port, false)) return E_SOCKETCONNECT;
  return SmtpDialogue(socket.Get(), request.localHost, envelope, message) ? RESULT_SUCCESS
                                                                          : E_MAILSEND;
}

int Send(const SmtpRequest& request, const CStringList& files, const CStringList& names) {
  SmtpEnvelope envelope;
  // An unsafe sender, recipient or local host returns 16 here, before any socket exists.
  const int result = BuildEnvelope(request, &envelope);
  if (result != RESULT_SUCCESS) return result;
  const OutgoingMessage message = MakeOutgoingMessage(request, envelope, files, names);
  // A missing or unreadable attachment gives 17, and nothing is sent, not even a partial message.
  if (!AttachmentsReadable(message)) return E_NOFILE;
  return Deliver(request, envelope, message);
}

void DeleteFiles(const CStringList& files) {
  for (const CString& path : files) fsys::RemoveFile(path);
}

}  // namespace

int SmtpSendMail(const SmtpRequest& request) {
  CStringList files, names;
  // Repeats are kept, so the n-th file still pairs with the n-th name.
  SplitToListKeepingRepeats(request.files, files, '\n', false);
  SplitToListKeepingRepeats(request.names, names, '\n', false);
  const int result = Send(request, files, names);
  // Runs after failures too: the files are temporary and would otherwise be left behind.
  if (request.deleteFiles) DeleteFiles(files);
  return result;
}
