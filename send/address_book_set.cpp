/*
 * Builds the list of address books a user sees by scanning book folders in a fixed order: the
 * shared folder, then the level folders, then the user's own folder. Each book found becomes a
 * BookDescription whose rights come from its group, widened to every right for an administrator.
 * Lookups scan that list by display name first and by file title second, ignoring letter case.
 * Init must run before any lookup, because Collect reads the system settings it stores.
 */
#include "send/address_book_set.h"

#include "base/name_validator.h"
#include "base/path_utils.h"
#include "base/setting_format.h"
#include "platform/file_system.h"
#include "send/system_settings.h"
#include "send/user_settings.h"

namespace {

const char kCommonKey[] = "_common";
const char kPrivateKey[] = "_private";
const char kBookFolder[] = "addrbook";
const char kBookPattern[] = "*.adb";
// Shared and level books are read-only for ordinary users; private books carry every right.
constexpr int kSharedRights = kRightRead;
constexpr int kPrivateRights = kRightRead | kRightWrite | kRightDelete;

// Names the set bits in a fixed order: kPrivateRights gives "Read, Write, Delete", and
// kSharedRights gives "Read".
CString RightsText(int rights) {
  const struct {
    int bit;
    const char* name;
  } names[] = {{kRightRead, "Read"}, {kRightWrite, "Write"}, {kRightDelete, "Delete"}};
  CString text;
  for (const auto& name : names) {
    if (!(rights & name.bit)) continue;
    if (!text.IsEmpty()) text += ", ";
    text += name.name;
  }
  return text;
}

CString WithoutExtension(const CString& fileName) {
  // A leading dot is not an extension: ".adb" keeps its whole name.
  int dot = fileName.ReverseFind('.');
  return dot > 0 ? fileName.Left(dot) : fileName;
}

}  // namespace

void CAddressBookSet::Init(const CSystemSettings* system, const CUserSettings& user,
                           bool administrator) {
  m_pSystem = system;
  m_bAdministrator = administrator;
  Collect(user);
}

void CAddressBookSet::Collect(const CUserSettings& user) {
  m_books.clear();
  // The user level is taken from the settings only once; a later Init keeps the level first found.
  if (m_strUserLevel.IsEmpty()) m_strUserLevel = user.GetUserLevel();
  const CString& users = m_pSystem->GetUsersFolder();
  const CString common = JoinPath(JoinPath(users, kCommonKey), kBookFolder);
  AddFolderBooks(common, {kCommonKey, user.GetCommonTitle(), kBookShared, kSharedRights});
  AddLevelBooks();
  AddFolderBooks(user.GetBookFolder(),
                 {kPrivateKey, user.GetUserTitle(), kBookPrivate, kPrivateRights});
}

void CAddressBookSet::AddLevelBooks() {
  const CString& users = m_pSystem->GetUsersFolder();
  if (m_bAdministrator) {
    for (const UserLevelEntry& level : m_pSystem->GetLevels()) {
      // An administrator sees every level, and only the level whose key equals their own is marked
      // as own.
      const int kind = level.key == m_strUserLevel ? kBookOwnLevel : kBookOtherLevel;
      AddFolderBooks(JoinPath(JoinPath(users, level.key), kBookFolder),
                     {level.key, level.title, kind, kSharedRights});
    }
    return;
  }
  // The default level comes from a setting: it must still be one folder name.
  if (!IsValidName(m_strUserLevel, NameKind::kLevel)) return;
  const UserLevelEntry* entry = m_pSystem->FindLevel(m_strUserLevel);
  // A level with no entry or no title is shown under its key.
  const CString title = entry && !entry->title.IsEmpty() ? entry->title : m_strUserLevel;
  AddFolderBooks(JoinPath(JoinPath(users, m_strUserLevel), kBookFolder),
                 {m_strUserLevel, title, kBookOwnLevel, kSharedRights});
}

// Regular files only: a link or a folder named like a book is no book.
void CAddressBookSet::AddFolderBooks(const CString& folder, const Group& group) {
  std::vector<fsys::DirEntry> entries;
  // A folder that cannot be listed adds nothing, and no error is raised.
  if (!fsys::FindFiles(JoinPath(folder, kBookPattern), entries)) return;
  for (const fsys::DirEntry& entry : entries) {
    if (entry.IsFile()) AddBook(folder, entry.name, group);
  }
}

void CAddressBookSet::AddBook(const CString& folder, const CString& fileName, const Group& group) {
  BookDescription book;
  // The id is the book's position in the list, counting from 0 since Collect cleared it.
  book.id.Format("AddresBook%d", int(m_books.size()));
  book.fileName = fileName;
  book.fileTitle = WithoutExtension(fileName);
  const char* parts[] = {group.title, book.fileTitle};
  book.displayName = FillSettingFormats(m_pSystem->GetBookDisplayStyle(), 's', parts, 2);
  book.groupTitle = group.title;
  book.groupKey = group.key;
  book.filePath = JoinPath(folder, fileName);
  book.folder = folder;
  book.rights = group.rights;
  // The group rights stay recorded as they are; only the effective rights are widened for an
  // administrator.
  book.effectiveRights = m_bAdministrator ? kPrivateRights : group.rights;
  book.rightsText = RightsText(book.effectiveRights);
  book.kind = group.kind;
  m_books.push_back(book);
}

bool CAddressBookSet::FindBook(const char* name, BookDescription& book) const {
  for (const BookDescription& candidate : m_books) {
    if (candidate.displayName.CompareNoCase(name) == 0) {
      book = candidate;
      return true;
    }
  }
  // A display-name match anywhere in the list wins over any file-title match.
  return FindBookByName(name, book);
}

bool CAddressBookSet::FindBookByName(const char* name, BookDescription& book) const {
  for (const BookDescription& candidate : m_books) {
    if (candidate.fileTitle.CompareNoCase(name) == 0) {
      book = candidate;
      return true;
    }
  }
  return false;
}

void CAddressBookSet::FindBooks(const char* name, std::vector<BookDescription>& books) const {
  books.clear();
  for (const BookDescription& candidate : m_books) {
    if (candidate.displayName.CompareNoCase(name) == 0) books.push_back(candidate);
  }
  for (const BookDescription& candidate : m_books) {
    // A book that matches both ways is listed once, among the display-name matches.
    if (candidate.fileTitle.CompareNoCase(name) == 0 &&
        candidate.displayName.CompareNoCase(name) != 0) {
      books.push_back(candidate);
    }
  }
}

bool CAddressBookSet::GetBook(int index, BookDescription& book) const {
  // An index out of range returns false and leaves book unchanged.
  if (index < 0 || index >= GetCount()) return false;
  book = m_books[size_t(index)];
  return true;
}
