// The whole text of an outgoing message: the header block, the text part and
// the attachment parts, each line ended by CR LF. Texts are Shift_JIS; what
// leaves is ISO-2022-JP text and encoded words. The text is not dot-stuffed
// and has no final "." line: the SMTP stream adds both.
#pragma once
#include "mail/mime/output_filter.h"
#include "platform/collections.h"
#include "platform/cstring.h"

// Encode types of the user setting EncodeType.
enum EncodeType {
  kEncodeNone = 0,
  kEncodeBase64 = 1,
  kEncodeUuencode = 2,
  kEncodeXxencode = 3,
  kEncodeBinHex = 4,
  kEncodeBinHexText = 5,
  kEncodeBinHexBinary = 6,
  kEncodeQuotedPrintable = 7,
  kEncodeQuotedPrintableText = 8,
  kEncodeQuotedPrintableBinary = 9,
  kEncodeBtoa = 10,
  kEncodeBtoa5 = 11,
};

struct OutgoingMessage {
  // The sender: From is "<fullName> <sender>", or the address alone when
  // there is no full name; a name that needs it is quoted or encoded.
  CString fullName;
  CString sender;
  CStringList to;  // header entries as given; Bcc never reaches the header
  CStringList cc;
  CString replyTo;    // empty: no Reply-To
  CString messageId;  // "<left@right>"; empty: none
  // What a reply answers: "<id> <id> ..." with the answered message's id
  // last, or that one id alone without '<' '>'; empty: none.
  CString references;
  int priority = 0;  // 0 (none) to 5
  // Attachments, paired by position (a repeated name is still an entry): the
  // file to send and either the name the recipient sees or a content type (a
  // text holding '/') for a file copied as it is, such as a forwarded
  // message. Multipart only when both have the same number of entries and
  // there is at least one.
  CStringList files;
  CStringList names;
  int encodeType = kEncodeBase64;
  CString subject;
  CString body;
};

// True when the message goes out as multipart: files and names both given,
// one name for each file.
bool IsMultipartMessage(const OutgoingMessage& message);

// Writes the message to out. False when an attachment file could not be
// opened or read to its end: the text written so far must not be sent.
bool ComposeMessage(const OutgoingMessage& message, COutputFilter* out);

// "--boundary", with "--" after it when closing, and CR LF.
void WriteBoundaryLine(COutputFilter* out, const CString& boundary, bool closing);
