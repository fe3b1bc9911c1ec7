/*
 * Builds the SMTP envelope from a request. It splits the To, Cc and Bcc texts, merges their bare
 * addresses into one recipient list without repeats, and derives the sender. It then checks the
 * sender, the recipients and the local host before anything goes into a command line. The envelope
 * is filled even when a check fails and 16 is returned.
 */
#include "mail/net/smtp_envelope.h"

#include <string>
#include <unordered_set>

#include "base/mail_address.h"
#include "base/result_codes.h"
#include "base/text_utils.h"
#include "mail/net/protocol_argument.h"

namespace {

// Bytes at or above 0x80 pass; control bytes, DEL, blank and angle brackets would break "<addr>"
// or the line.
bool IsUnsafeAddressByte(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == ' ' || c == '<' || c == '>';
}

bool AllSafe(const CStringList& addresses) {
  for (const CString& address : addresses) {
    if (!IsSafeEnvelopeAddress(address)) return false;
  }
  return true;
}

}  // namespace

// A set of what is there already: each address is looked up at once, so
// tens of thousands of recipients merge in linear time.
void MergeRecipients(const CStringList& entries, CStringList& addresses) {
  std::unordered_set<std::string> known;
  for (const CString& address : addresses) known.insert(address.str());
  for (const CString& entry : entries) {
    CString address, name;
    SplitMailAddress(entry, address, name);
    // Byte-for-byte comparison: for a To of "A <a@x>" and a Bcc of "a@x", one RCPT is sent, but
    // "A@x" and "a@x" are two. First-seen order is kept.
    if (known.insert(address.str()).second) addresses.AddTail(address);
  }
}

CString SenderAddress(const SmtpRequest& request) {
  if (!request.mailAddress.IsEmpty()) return request.mailAddress;
  CString sender = request.accountName;
  // For example, account "user" with local host "host" gives "user@host". An account already
  // holding '@', or an empty local host, is left as it is.
  if (sender.Find('@') < 0 && !request.localHost.IsEmpty()) sender += "@" + request.localHost;
  return sender;
}

bool IsSafeEnvelopeAddress(const CString& address) {
  for (char c : address.str()) {
    if (IsUnsafeAddressByte(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

int BuildEnvelope(const SmtpRequest& request, SmtpEnvelope* envelope) {
  CStringList bcc;
  SplitQuotedToList(request.to, envelope->to, ',', true);
  SplitQuotedToList(request.cc, envelope->cc, ',', true);
  SplitQuotedToList(request.bcc, bcc, ',', true);
  MergeRecipients(envelope->to, envelope->recipients);
  MergeRecipients(envelope->cc, envelope->recipients);
  MergeRecipients(bcc, envelope->recipients);
  envelope->sender = SenderAddress(request);
  // The local host goes into HELO, so it gets the CR/LF check rather than the address check.
  if (!IsSafeProtocolArgument(request.localHost) || !IsSafeEnvelopeAddress(envelope->sender) ||
      !AllSafe(envelope->recipients)) {
    return E_INVALIDPARAMETER;
  }
  return RESULT_SUCCESS;
}
