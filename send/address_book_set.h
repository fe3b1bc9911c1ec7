// The address books a user sees: the shared books, the books of the user's
// level (of every level for an administrator) and the user's own books, in
// this order, each folder's books in name order.
#pragma once
#include <vector>

#include "platform/cstring.h"

class CSystemSettings;
class CUserSettings;

enum BookKind {
  kBookShared = 1,
  kBookOtherLevel = 2,
  kBookOwnLevel = 4,
  kBookPrivate = 8,
};

enum BookRights {
  kRightRead = 1,
  kRightWrite = 2,
  kRightDelete = 4,
};

struct BookDescription {
  CString id;           // "AddresBook<n>"
  CString fileName;     // with its extension
  CString fileTitle;    // without it
  CString displayName;  // the display style filled with group and file title
  CString groupTitle;
  CString groupKey;  // "_common", a level key or "_private"
  CString filePath;
  CString folder;
  int rights = 0;
  int effectiveRights = 0;
  CString rightsText;  // "Read, Write, Delete"
  int kind = 0;
};

class CAddressBookSet {
 public:
  // Collects the books from the settings; the user settings are not kept.
  void Init(const CSystemSettings* system, const CUserSettings& user, bool administrator);

  // The first book whose display name, else whose file title, equals name,
  // letter case ignored.
  bool FindBook(const char* name, BookDescription& book) const;
  bool FindBookByName(const char* name, BookDescription& book) const;
  // Every book FindBook could find, in the order it tries them: display
  // names first, then file titles.
  void FindBooks(const char* name, std::vector<BookDescription>& books) const;
  bool GetBook(int index, BookDescription& book) const;
  int GetCount() const { return int(m_books.size()); }
  const CString& GetUserLevel() const { return m_strUserLevel; }

 private:
  struct Group {
    const char* key;
    const char* title;
    int kind;
    int rights;
  };

  void Collect(const CUserSettings& user);
  void AddLevelBooks();
  void AddFolderBooks(const CString& folder, const Group& group);
  void AddBook(const CString& folder, const CString& fileName, const Group& group);

  const CSystemSettings* m_pSystem = nullptr;
  CString m_strUserLevel;
  bool m_bAdministrator = false;
  std::vector<BookDescription> m_books;
};
