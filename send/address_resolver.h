// Turns the address-book references of a send into addresses. A reference is
// a field entry in double quotes, "<book>:<entry>", where the book is named
// by its display name ("[Shared]friends") or its file title ("friends").
#pragma once
#include <functional>
#include <memory>

#include "platform/cstring.h"
#include "send/address_book.h"
#include "send/recipient_lookup.h"

class CAddressBookSet;
class CSystemSettings;

// Receives one line about a book that could not be read.
typedef std::function<void(const CString&)> BookReport;

class CAddressResolver : public CRecipientLookup {
 public:
  // settingsPath names qnshare.ini; userName is the login user's folder name.
  // Without either, or without the user's userinfo.ini, no reference resolves.
  CAddressResolver(const char* settingsPath, const char* userName, BookReport report = nullptr);
  ~CAddressResolver() override;

  bool ExpandRecipient(const char* token, CString& out) override;

  const CAddressBookSet* GetBookSet() const { return m_pBookSet.get(); }
  // How many book files this resolver has read.
  int GetLoadCount() const { return m_nLoads; }

 private:
  bool OpenBook(const CString& bookName);
  bool FormatEntry(const CString& entryName, const BookFields& fields, CString& out) const;
  void Report(const CString& path, BookLoad result) const;

  std::unique_ptr<CSystemSettings> m_pSystem;
  std::unique_ptr<CAddressBookSet> m_pBookSet;
  BookReport m_report;
  CString m_strUserName;
  CString m_strOpenBookName;
  std::unique_ptr<CAddressBook2> m_pOpenBook;
  int m_nLoads = 0;
};
