/*
 * Parses the compose page's address texts with plain string searches: a recipient list cut at
 * commas, or a mailto-style text cut at its first '?' or '&', whose parameters are then scanned
 * token by token. GetAddressParameter chains the cut and the lookup.
 */
#include "web/address_list.h"

#include <cstring>
#include <string>

#include "base/mail_address.h"
#include "base/text_utils.h"
#include "mail/mime/token_scanner.h"
#include "platform/collections.h"
#include "platform/sjis.h"

void NormalizeAddressList(CString& text) {
  CStringList items;
  SplitQuotedToList(text, items, ',', true);
  CString joined;
  for (const CString& item : items) {
    CString address, name;
    SplitMailAddress(item, address, name);
    if (!joined.IsEmpty()) joined += ", ";
    joined += address;
  }
  text = joined;
}

bool SplitAddressText(const char* text, CString& addresses, CString& parameters) {
  const CString whole(text);
  // For "a@x?cc=b@y" at is 3, so addresses is "a@x" and parameters "cc=b@y".
  const int at = whole.FindOneOf("?&");
  if (at < 0) {
    addresses = whole;
    parameters.Empty();
    return false;
  }
  addresses = whole.Left(at);
  parameters = whole.Mid(at + 1);
  return true;
}

bool GetMailtoParameter(const char* parameters, CString& value, const char* name, int nameLength) {
  if (!parameters || !name || nameLength <= 0) return false;
  const size_t n = size_t(nameLength);
  for (CTokenScanner s(parameters, "?&"); s != CTokenScanner(); s.Advance()) {
    const std::string& token = s.Token();
    // The name is matched only as a prefix of the token: "cc=" matches "CC=b@y" and value gets
    // "b@y".
    if (token.size() < n || sjis::CompareNoCase(token.data(), n, name, n) != 0) continue;
    value = token.substr(n);
    return true;
  }
  return false;
}

CString GetAddressParameter(const char* text, const char* name) {
  CString addresses, parameters, value;
  if (SplitAddressText(text, addresses, parameters)) {
    GetMailtoParameter(parameters, value, name, int(std::strlen(name)));
  }
  return value;
}
