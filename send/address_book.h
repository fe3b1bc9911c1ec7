// One address book file, read whole into memory and never written. A book
// holds three collections: an entry list and a name dictionary, which the
// send path never consults, and the entry dictionary from entry name to the
// entry's fields (field id -> text).
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "platform/cstring.h"
#include "send/book_bytes.h"
#include "send/book_object.h"

enum class BookLoad {
  kOpened,
  kMissing,         // no readable file of that name inside its folder
  kTooLarge,        // larger than any book a person keeps
  kUnknownVersion,  // a version this system does not read
  kTruncated,       // the file ends before its three collections have begun
  kDamaged,         // records that are no book
  kLocked,          // the password check refused the book
};

// A short text for the log line of a book that did not open.
const char* DescribeBookLoad(BookLoad result);

// An entry's fields: field id -> text.
typedef std::map<int32_t, CString> BookFields;

class CAddressBook2 {
 public:
  CAddressBook2();
  ~CAddressBook2();
  CAddressBook2(const CAddressBook2&) = delete;
  CAddressBook2& operator=(const CAddressBook2&) = delete;

  // Reads the book file at path, which must be a regular file inside folder.
  // The display name of a book that stores none becomes the file's title.
  BookLoad Load(const char* path, const char* folder);
  // Reads a book from bytes in memory.
  BookLoad LoadBytes(const uint8_t* data, size_t size);

  // Opens the book when it has no password, or when the given scrambled
  // password unscrambles to the stored one. The load checks the stored
  // password against itself, so a book with a password opens all the same.
  bool CheckPassword(const char* scrambled);

  // A copy of the fields of the entry of exactly that name (letter case
  // significant); false when the book is not open or has no such entry.
  bool CopyEntryFields(const char* name, BookFields& fields) const;

  bool IsOpened() const { return m_bOpened; }
  int GetVersion() const { return m_nVersion; }
  bool HasPassword() const { return m_bPassword; }
  bool HasScrambledStrings() const { return m_bScrambled; }
  const CString& GetDisplayName() const { return m_strDisplayName; }
  // The number of entries in the entry dictionary.
  size_t GetEntryCount() const;

 private:
  void Clear();
  BookLoad ReadHeader(CBookBytes& in);
  BookLoad ReadCollections(CBookBytes& in);

  bool m_bOpened = false;
  bool m_bFlagA = false;
  bool m_bScrambled = false;
  bool m_bPassword = false;
  int m_nVersion = 0;
  CString m_strPassword;  // scrambled, as stored
  CString m_strDisplayName;
  std::unique_ptr<CBookArena> m_pArena;
  BookObject* m_pEntryList = nullptr;
  BookObject* m_pNameDictionary = nullptr;
  BookObject* m_pEntryDictionary = nullptr;
};
