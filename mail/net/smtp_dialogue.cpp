#include "mail/net/smtp_dialogue.h"

#include "base/socket_utils.h"
#include "mail/mime/message_id.h"
#include "mail/net/dot_stuffing_filter.h"
#include "mail/net/send_buffer.h"
#include "mail/net/smtp_reply.h"

namespace {

// A command that could not be sent ends the dialogue at once, without QUIT.
bool SendEnvelope(SOCKET socket, CSocketReader& reader, const SmtpEnvelope& envelope) {
  if (!SendLine(socket, "MAIL FROM:<%s>", envelope.sender.c_str()) ||
      !ReadSmtpReply(reader, socket, 250)) {
    return false;
  }
  for (const CString& recipient : envelope.recipients) {
    if (!SendLine(socket, "RCPT TO:<%s>", recipient.c_str()) ||
        !ReadSmtpReply(reader, socket, 250)) {
      return false;
    }
  }
  return true;
}

// The composed text, dot-stuffed, then the line that ends the data.
bool SendMessageText(SOCKET socket, const OutgoingMessage& message) {
  CSendBuffer buffer(socket);
  CDotStuffingFilter stuffing(&buffer);
  if (!ComposeMessage(message, &stuffing) || !stuffing.Finish()) return false;
  // A text without its last line end would swallow the ending dot.
  if (!stuffing.AtLineStart()) buffer.WriteBytes("\r\n", 2);
  buffer.WriteBytes(".\r\n", 3);
  return buffer.Finish();
}

}  // namespace

OutgoingMessage MakeOutgoingMessage(const SmtpRequest& request, const SmtpEnvelope& envelope,
                                    const CStringList& files, const CStringList& names) {
  OutgoingMessage message;
  message.fullName = request.fullName;
  message.sender = envelope.sender;
  message.to = envelope.to;
  message.cc = envelope.cc;
  message.replyTo = request.replyTo;
  message.messageId = MakeMessageId(envelope.sender, request.localHost);
  message.references = request.references;
  message.priority = request.priority;
  message.files = files;
  message.names = names;
  message.encodeType = request.encodeType;
  message.subject = request.subject;
  message.body = request.body;
  return message;
}

bool SmtpDialogue(SOCKET socket, const CString& localHost, const SmtpEnvelope& envelope,
                  const OutgoingMessage& message) {
  CSocketReader reader;
  reader.Attach(socket);
  if (!ReadSmtpReply(reader, socket, 220)) return false;
  if (!SendLine(socket, "HELO %s", localHost.c_str()) || !ReadSmtpReply(reader, socket, 250)) {
    return false;
  }
  if (!SendEnvelope(socket, reader, envelope)) return false;
  if (!SendLine(socket, "DATA") || !ReadSmtpReply(reader, socket, 354)) return false;
  if (!SendMessageText(socket, message) || !ReadSmtpReply(reader, socket, 250)) return false;
  // Sent: the answer to QUIT is read only to part politely.
  int ignored = 0;
  if (SendLine(socket, "QUIT")) ReadSmtpReplyCode(reader, &ignored);
  return true;
}
