// The form body a message list posts to remove the messages ticked in it:
// urlencoded fields Mailbox, Next, Error, Digest and UserName, and one check
// box per ticked message, named two characters and its sequence number
// ("ck12") with the message's unique id as value.
#pragma once
#include "platform/cstring.h"

struct RawMailForm {
  enum Field { kMailbox, kNext, kError, kDigest, kUserName, kSeqNo, kUid, kFieldCount };

  // The starting values: Next and Error "confirm.kpx", Digest and UserName
  // "~", the others empty.
  RawMailForm();

  CString fields[kFieldCount];
};

// Fills form from length bytes of body (a NUL byte ends the text): items
// cut at '&' (empty and repeated items dropped), '+' as a blank, "%XX" as a
// byte, "%uXXXX" as the Shift_JIS bytes of that UTF-16 unit ('?' when it
// has none); each item then goes to SetFormField.
void ParseRawForm(const char* body, int length, RawMailForm& form);

// True when body holds a NUL byte or an escape that decodes to one ("%00",
// "%u0000"): the parse would read such a form cut short, so it is refused.
bool RawFormHoldsNul(const char* body, int length);

// One decoded "name=value" item: a named field takes a non-empty value
// (names match ignoring ASCII case); a check box adds its sequence number and
// unique id to the two comma-separated lists. A check box counts only when
// its number is all digits and its id a message key without ',', so an item
// can never pair a number with another message's id. Anything else is
// ignored.
void SetFormField(const CString& item, RawMailForm& form);

// One urlencoded item decoded as ParseRawForm decodes it.
CString DecodeFormItem(const char* item);
