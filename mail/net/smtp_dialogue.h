// The SMTP dialogue of one message on a connected socket: greeting, HELO,
// MAIL FROM, RCPT TO per recipient, DATA, the message text, QUIT.
#pragma once
#include "mail/mime/message_composer.h"
#include "mail/net/smtp_client.h"
#include "mail/net/smtp_envelope.h"
#include "platform/socket.h"

// The message the request describes, from the envelope's sender and header
// entries and the attachment files and names (paired by position).
OutgoingMessage MakeOutgoingMessage(const SmtpRequest& request, const SmtpEnvelope& envelope,
                                    const CStringList& files, const CStringList& names);

// True once the server has accepted the message: its reply to QUIT no longer
// matters then, since a failure would make the user send it twice. A message
// whose text could not be composed is never ended with ".": the caller closes
// the socket and the server drops it.
bool SmtpDialogue(SOCKET socket, const CString& localHost, const SmtpEnvelope& envelope,
                  const OutgoingMessage& message);
