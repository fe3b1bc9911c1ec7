// The envelope of an outgoing message: who it is from and whom it goes to, as
// the MAIL FROM and RCPT TO commands carry them.
#pragma once
#include "mail/net/smtp_client.h"
#include "platform/collections.h"
#include "platform/cstring.h"

struct SmtpEnvelope {
  CString sender;          // the MAIL FROM address
  CStringList to, cc;      // the header's entries, as given
  CStringList recipients;  // every To, Cc and Bcc address, each once
};

// Appends the bare address of every entry that addresses does not already
// hold (compared byte for byte).
void MergeRecipients(const CStringList& entries, CStringList& addresses);

// The sender address: the mail address, else the account name, completed with
// "@" and the local host when it has no '@'.
CString SenderAddress(const SmtpRequest& request);

// False for an address that cannot stand between '<' '>' in a command: one
// holding a control byte, a blank, '<' or '>'.
bool IsSafeEnvelopeAddress(const CString& address);

// Splits the request's recipient texts and fills the envelope; 16 when the
// sender or a recipient address is unsafe or the local host text could not
// go into a command line.
int BuildEnvelope(const SmtpRequest& request, SmtpEnvelope* envelope);
