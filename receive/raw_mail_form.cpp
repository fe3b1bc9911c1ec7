/*
 * Decodes the form body that removes ticked messages into a RawMailForm. ParseRawForm copies the
 * body into a buffer ending in a NUL and cuts it at '&'. It runs each item through DecodeFormItem
 * and hands the result to SetFormField, which either sets one of the five named fields or appends
 * a check box to the paired kSeqNo and kUid lists. RawFormHoldsNul works on the raw body alone and
 * answers beforehand whether it must be refused.
 */
#include "receive/raw_mail_form.h"

#include <string>

#include "base/byte_buffer.h"
#include "base/text_utils.h"
#include "mail/store/mailbox_name.h"
#include "platform/collections.h"
#include "platform/cp932.h"
#include "platform/url_decode.h"

namespace {

// Small bodies still get 4096 bytes: a 100-byte body reserves 4096, and a 10000-byte body reserves
// 10000.
constexpr int kMinimumCapacity = 4096;
// The named fields are those before kSeqNo in the enum, so kFieldNames must list them in that same
// order.
constexpr int kNamedFields = RawMailForm::kSeqNo;
const char* const kFieldNames[kNamedFields] = {"Mailbox", "Next", "Error", "Digest", "UserName"};
// A check box's number begins after two characters of its name.
constexpr int kCheckBoxPrefix = 2;

bool IsDigits(const CString& text) {
  if (text.IsEmpty()) return false;
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// Both lists gain a comma together, keyed on the numbers list, so the nth number stays paired with
// the nth id: ck12=a then ck15=b give "12,15" and "a,b".
void AddCheckBox(const CString& number, const CString& uid, RawMailForm& form) {
  CString& numbers = form.fields[RawMailForm::kSeqNo];
  CString& uids = form.fields[RawMailForm::kUid];
  if (!numbers.IsEmpty()) {
    numbers += ',';
    uids += ',';
  }
  numbers += number;
  uids += uid;
}

}  // namespace

RawMailForm::RawMailForm() {
  fields[kNext] = "confirm.kpx";
  fields[kError] = "confirm.kpx";
  fields[kDigest] = "~";
  fields[kUserName] = "~";
}

CString DecodeFormItem(const char* item) {
  std::string out;
  for (const char* p = item; *p;) {
    if (*p == '+') {
      out += ' ';
      ++p;
    } else if (*p != '%') {
      out += *p++;
    } else if (const long unit = PercentUnitAt(p); unit >= 0) {
      // The unit's Shift_JIS bytes; '?' when the code page lacks it.
      out += cp932::FromUnit(char16_t(unit));
      p += 6;
    } else if (HexDigitValue(p[1]) >= 0 && HexDigitValue(p[2]) >= 0) {
      out += char(HexDigitValue(p[1]) * 16 + HexDigitValue(p[2]));
      p += 3;
    } else {
      // A '%' that starts no whole escape, such as "%4" at the end, is kept as it is. p[2] is read
      // only after p[1] proved a hex digit, so a trailing '%' stops at the NUL.
      out += *p++;
    }
  }
  // A decoded NUL ends the item.
  return CString(out.c_str());
}

void SetFormField(const CString& item, RawMailForm& form) {
  // The first '=' splits the item, so a value may itself hold '='; an item without one is ignored.
  const int equals = item.Find('=');
  if (equals < 0) return;
  const CString name = item.Left(equals);
  const CString value = item.Mid(equals + 1);
  for (int field = 0; field < kNamedFields; ++field) {
    if (name.CompareNoCase(kFieldNames[field]) != 0) continue;
    if (!value.IsEmpty()) form.fields[field] = value;
    return;
  }
  if (name.GetLength() <= kCheckBoxPrefix) return;
  const CString number = name.Mid(kCheckBoxPrefix);
  if (!IsDigits(number) || value.Find(',') >= 0 || !IsValidMessageKey(value)) return;
  AddCheckBox(number, value, form);
}

bool RawFormHoldsNul(const char* body, int length) {
  // Copied with its length, so bytes after an embedded NUL are still looked at.
  const std::string text = body && length > 0 ? std::string(body, size_t(length)) : std::string();
  if (text.find('\0') != std::string::npos) return true;
  // No '%' is ever part of another escape, so each one is looked at alone.
  for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
    const char* p = text.c_str() + at;
    if (PercentUnitAt(p) == 0) return true;
    if (HexDigitValue(p[1]) == 0 && HexDigitValue(p[2]) == 0) return true;
  }
  return false;
}

void ParseRawForm(const char* body, int length, RawMailForm& form) {
  CByteBuffer buffer;
  if (!buffer.Reserve(length > kMinimumCapacity ? length : kMinimumCapacity)) return;
  if (length > 0 && !buffer.Append(body, length)) return;
  if (!buffer.AppendByte(0)) return;
  CStringList items;
  SplitToList(reinterpret_cast<const char*>(buffer.GetData()), items, '&', false);
  for (const CString& item : items) SetFormField(DecodeFormItem(item), form);
}
