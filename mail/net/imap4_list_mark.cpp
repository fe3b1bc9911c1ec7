/*
 * Turns a list mark into the text "last validity count" and back: FormatListMark joins the numbers
 * with blanks, and ParseListMark reads them with ReadField, which takes the digits at the cursor,
 * bounds them to 0..4294967295 and steps over one blank.
 */
#include "mail/net/imap4_list_mark.h"

#include <string>

#include "platform/decimal.h"

namespace {

constexpr int64_t kMaxUid = 4294967295LL;

// The decimal field at text, moved past it and one following blank.
bool ReadField(const char*& text, int64_t& value) {
  const char* end = text;
  while (*end >= '0' && *end <= '9') ++end;
  const std::string digits(text, size_t(end - text));
  if (!decimal::Parse(digits.c_str(), decimal::DigitsOnly(0, kMaxUid), &value)) return false;
  text = *end == ' ' ? end + 1 : end;
  return true;
}

}  // namespace

CString FormatListMark(const CImap4ListMark& mark) {
  std::string text = std::to_string(mark.lastUid) + " " + std::to_string(mark.uidValidity) + " " +
                     std::to_string(mark.count);
  return CString(std::move(text));
}

bool ParseListMark(const char* text, CImap4ListMark& mark) {
  // Reading into a copy leaves mark as it was on any failure.
  CImap4ListMark read;
  if (!text || !ReadField(text, read.lastUid)) return false;
  if (*text == '\0') {
    mark = read;
    return true;
  }
  if (!ReadField(text, read.uidValidity) || !ReadField(text, read.count) || *text != '\0') {
    return false;
  }
  mark = read;
  return true;
}
