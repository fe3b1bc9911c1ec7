#include "send/address_resolver.h"

#include <cstring>
#include <vector>

#include "base/file_utils.h"
#include "mail/net/smtp_envelope.h"
#include "platform/decimal.h"
#include "send/address_book_set.h"
#include "send/book_fields.h"
#include "send/system_settings.h"
#include "send/user_settings.h"

namespace {

const char kAdministratorLevel[] = "_level00";
constexpr int kVersionWithCompanyAddress = 200;

// The text between the optional enclosing blanks and quotes of a token.
CString ReferenceText(const char* token) {
  CString text(token);
  text.Trim();
  int length = text.GetLength();
  if (length > 0 && text[length - 1] == '"') text = text.Left(--length);
  if (length > 0 && text[0] == '"') text = text.Mid(1);
  return text;
}

// The entry name as the display part of an address. Quotes inside it are
// dropped: they would end the quoting that keeps a name with a comma in one
// recipient.
CString DisplayName(const CString& entryName) {
  CString name(entryName);
  name.Remove('"');
  if (name.Find(',') >= 0) name = "\"" + name + "\"";
  return name;
}

// One pass over the entry format, so that a name holding "%mailaddress%" is
// never filled in again.
CString FillEntryFormat(const CString& format, const CString& name, const CString& address) {
  static const char kName[] = "%fullname%";
  static const char kAddress[] = "%mailaddress%";
  const std::string& text = format.str();
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, sizeof kName - 1, kName) == 0) {
      out += name.str();
      i += sizeof kName - 1;
    } else if (text.compare(i, sizeof kAddress - 1, kAddress) == 0) {
      out += address.str();
      i += sizeof kAddress - 1;
    } else {
      out += text[i++];
    }
  }
  return CString(out);
}

// A book's address faces the envelope rule of a typed one, and must not split
// into more recipients once it is back in the field.
bool IsUsableAddress(const CString& address) {
  return !address.IsEmpty() && IsSafeEnvelopeAddress(address) && address.FindOneOf(",\"") < 0;
}

int32_t MailAddressField(const CAddressBook2& book, const BookFields& fields) {
  if (book.GetVersion() == kVersionWithCompanyAddress) return kFieldCompanyMailAddress;
  auto choice = fields.find(kFieldMailAddressChoice);
  int32_t number = choice == fields.end() ? 0 : decimal::ToInt32(choice->second);
  return number | kFieldPersonalMailAddress;
}

}  // namespace

CAddressResolver::CAddressResolver(const char* settingsPath, const char* userName,
                                   BookReport report)
    : m_report(std::move(report)), m_strUserName(userName ? userName : "") {
  if (!settingsPath || !*settingsPath || m_strUserName.IsEmpty() || !FileExists(settingsPath)) {
    return;
  }
  m_pSystem = std::make_unique<CSystemSettings>();
  m_pSystem->Open(settingsPath);
  CUserSettings user(m_pSystem.get());
  if (!user.OpenForUser(m_strUserName)) return;
  m_pBookSet = std::make_unique<CAddressBookSet>();
  m_pBookSet->Init(m_pSystem.get(), user,
                   user.GetUserLevel().CompareNoCase(kAdministratorLevel) == 0);
}

CAddressResolver::~CAddressResolver() = default;

bool CAddressResolver::ExpandRecipient(const char* token, CString& out) {
  if (!m_pBookSet || !token || !*token) return false;
  if (!std::strchr(token, ':')) {
    out = token;
    return true;
  }
  const CString text = ReferenceText(token);
  const int colon = text.Find(':');
  if (text.IsEmpty() || text == "," || colon <= 0 || colon == text.GetLength() - 1) {
    out = token;
    return true;
  }
  const CString bookName = text.Left(colon);
  if (!OpenBook(bookName)) return false;
  BookFields fields;
  if (!m_pOpenBook->CopyEntryFields(text.Mid(colon + 1), fields)) return false;
  m_strOpenBookName = bookName;
  return FormatEntry(text.Mid(colon + 1), fields, out);
}

// The book last used stays open for the next reference into it. A book that
// cannot be read is reported and passed over for the next of that name.
bool CAddressResolver::OpenBook(const CString& bookName) {
  if (m_pOpenBook && m_strOpenBookName == bookName) return m_pOpenBook->IsOpened();
  m_strOpenBookName.Empty();
  m_pOpenBook.reset();
  std::vector<BookDescription> books;
  m_pBookSet->FindBooks(bookName, books);
  for (const BookDescription& book : books) {
    auto opened = std::make_unique<CAddressBook2>();
    ++m_nLoads;
    BookLoad result = opened->Load(book.filePath, book.folder);
    if (result == BookLoad::kOpened) {
      m_pOpenBook = std::move(opened);
      return true;
    }
    Report(book.filePath, result);
  }
  return false;
}

bool CAddressResolver::FormatEntry(const CString& entryName, const BookFields& fields,
                                   CString& out) const {
  auto address = fields.find(MailAddressField(*m_pOpenBook, fields));
  if (address == fields.end() || !IsUsableAddress(address->second)) return false;
  CString expansion =
      FillEntryFormat(m_pSystem->GetMailToForm(), DisplayName(entryName), address->second);
  if (expansion.IsEmpty()) return false;
  out = expansion;
  return true;
}

void CAddressResolver::Report(const CString& path, BookLoad result) const {
  if (!m_report) return;
  CString line = "Address book " + path + " is " + DescribeBookLoad(result) + "; skipped";
  for (int i = 0; i < line.GetLength(); ++i) {
    if (static_cast<unsigned char>(line[i]) < 0x20) line.SetAt(i, ' ');
  }
  m_report(line);
}
