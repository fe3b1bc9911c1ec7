/*
 * Builds the "Name <address>" text of one mailbox, encoding or quoting the name as needed.
 */
#include "mail/mime/mailbox_text.h"

#include "base/mail_address.h"
#include "mail/mime/header_encoding.h"
#include "mail/mime/quoted_string.h"
#include "mail/mime/sjis_to_jis.h"

namespace {

const char kSpecials[] = ",\"<>;:@()[]\\";

}  // namespace

CString FormatMailbox(const CString& name, const CString& address) {
  if (name.IsEmpty()) return address;
  CString display = name;
  if (HasNonAsciiByte(display)) {
    EncodeWholeText(display);
  } else if (display.FindOneOf(kSpecials) >= 0) {
    display = QuoteString(display);
  }
  return display + " <" + address + ">";
}

CString FormatAddressEntry(const char* entry) {
  CString address, name;
  SplitMailAddress(entry, address, name);
  // A name equal to the address is dropped, so the address is not written twice.
  return FormatMailbox(name == address ? CString() : name, address);
}
