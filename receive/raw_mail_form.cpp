#include "receive/raw_mail_form.h"

#include <string>

#include "base/byte_buffer.h"
#include "base/text_utils.h"
#include "mail/store/mailbox_name.h"
#include "platform/collections.h"
#include "platform/cp932.h"
#include "platform/url_decode.h"

namespace {

constexpr int kMinimumCapacity = 4096;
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

// The Shift_JIS bytes of one UTF-16 unit; '?' for a unit the code page
// lacks (a lone surrogate among them), nothing for 0.
void AppendUnit(std::string& out, char16_t unit) {
  if (unit == 0) return;
  if (!cp932::AppendCodePoint(out, unit)) out += '?';
}

// Four hexadecimal digits at text; -1 when they are not.
int ReadUnit(const char* text) {
  int value = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = HexDigitValue(text[i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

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
    } else if ((p[1] == 'u' || p[1] == 'U')) {
      // Reading stops at the first character that is no digit, so the
      // text's end is never passed.
      const int unit = ReadUnit(p + 2);
      if (unit < 0) {
        out += *p++;
        continue;
      }
      AppendUnit(out, char16_t(unit));
      p += 6;
    } else if (HexDigitValue(p[1]) >= 0 && HexDigitValue(p[2]) >= 0) {
      out += char(HexDigitValue(p[1]) * 16 + HexDigitValue(p[2]));
      p += 3;
    } else {
      out += *p++;
    }
  }
  // A decoded NUL ends the item.
  return CString(out.c_str());
}

void SetFormField(const CString& item, RawMailForm& form) {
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

void ParseRawForm(const char* body, int length, RawMailForm& form) {
  CByteBuffer buffer;
  if (!buffer.Reserve(length > kMinimumCapacity ? length : kMinimumCapacity)) return;
  if (length > 0 && !buffer.Append(body, length)) return;
  if (!buffer.AppendByte(0)) return;
  CStringList items;
  SplitToList(reinterpret_cast<const char*>(buffer.GetData()), items, '&', false);
  for (const CString& item : items) SetFormField(DecodeFormItem(item), form);
}
