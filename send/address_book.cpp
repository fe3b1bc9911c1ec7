/*
 * Parses an address book from bytes. The bytes hold a versioned header of flags, a scrambled
 * password and, for version 200, a display name, followed by three object sessions read into an
 * arena-owned graph. LoadBytes runs ReadHeader and then ReadCollections, and clears everything on
 * failure, so a failed load leaves an empty, closed book. Only CheckPassword sets the open state,
 * which CopyEntryFields requires.
 */
#include "send/address_book.h"

#include "base/byte_buffer.h"
#include "base/scrambler.h"
#include "send/book_session_reader.h"

namespace {

// Version 5 files are read as version 100; only version 100 stores its flags as 32-bit words.
constexpr uint32_t kVersionOld = 5;
constexpr uint32_t kVersion100 = 100;
constexpr uint32_t kVersion200 = 200;
constexpr uint32_t kVersion201 = 201;

bool ReadFlag(CBookBytes& in, bool wordFlags, bool& flag) {
  if (wordFlags) {
    uint32_t word;
    if (!in.ReadWord(word)) return false;
    flag = word != 0;
    return true;
  }
  uint8_t byte;
  if (!in.ReadByte(byte)) return false;
  // Byte flags are characters: only the character '0' reads as false.
  flag = byte != '0';
  return true;
}

CString Unscramble(const char* text) {
  CByteBuffer plain;
  return CString(ScrambleText(plain, text, false));
}

}  // namespace

const char* DescribeBookLoad(BookLoad result) {
  switch (result) {
    case BookLoad::kOpened:
      return "opened";
    case BookLoad::kMissing:
      return "not found";
    case BookLoad::kTooLarge:
      return "too large";
    case BookLoad::kUnknownVersion:
      return "of an unknown version";
    case BookLoad::kTruncated:
      return "truncated";
    case BookLoad::kDamaged:
      return "damaged";
    case BookLoad::kLocked:
      return "locked by its password";
  }
  // Reached only for a value outside the listed enumerators.
  return "unreadable";
}

CAddressBook2::CAddressBook2() {
  Clear();
}

CAddressBook2::~CAddressBook2() = default;

void CAddressBook2::Clear() {
  m_bOpened = m_bFlagA = m_bScrambled = m_bPassword = false;
  m_nVersion = 0;
  m_strPassword.Empty();
  m_strDisplayName.Empty();
  // A new book has three empty collections.
  m_pArena = std::make_unique<CBookArena>();
  m_pEntryList = m_pArena->Make(BookClass::kList);
  m_pNameDictionary = m_pArena->Make(BookClass::kDictionary);
  m_pEntryDictionary = m_pArena->Make(BookClass::kDictionary);
}

BookLoad CAddressBook2::LoadBytes(const uint8_t* data, size_t size) {
  Clear();
  CBookBytes in(data, size);
  // An empty file is an empty book.
  if (size > 0) {
    BookLoad result = ReadHeader(in);
    if (result == BookLoad::kOpened) result = ReadCollections(in);
    if (result != BookLoad::kOpened) {
      // A partial header or collection is never kept: the book goes back to its empty state before
      // the error returns.
      Clear();
      return result;
    }
  }
  // An empty file skips parsing; with its password flag cleared it opens as an empty book.
  return CheckPassword(m_strPassword) ? BookLoad::kOpened : BookLoad::kLocked;
}

BookLoad CAddressBook2::ReadHeader(CBookBytes& in) {
  uint32_t version;
  if (!in.ReadWord(version)) return BookLoad::kTruncated;
  if (version == kVersionOld) version = kVersion100;
  if (version != kVersion100 && version != kVersion200 && version != kVersion201) {
    return BookLoad::kUnknownVersion;
  }
  m_nVersion = int(version);
  const bool wordFlags = version == kVersion100;
  if (!ReadFlag(in, wordFlags, m_bFlagA) || !ReadFlag(in, wordFlags, m_bScrambled) ||
      !ReadFlag(in, wordFlags, m_bPassword) || !in.ReadString(m_strPassword)) {
    return BookLoad::kTruncated;
  }
  // Only version 200 carries the display name after the password.
  if (version == kVersion200 && !in.ReadString(m_strDisplayName)) return BookLoad::kTruncated;
  return BookLoad::kOpened;
}

// The three sessions in order; each must yield its kind of collection. The
// last may be cut short by the end of the file and keeps what it read.
BookLoad CAddressBook2::ReadCollections(CBookBytes& in) {
  const BookClass kinds[] = {BookClass::kList, BookClass::kDictionary, BookClass::kDictionary};
  BookObject** places[] = {&m_pEntryList, &m_pNameDictionary, &m_pEntryDictionary};
  for (int i = 0; i < 3; ++i) {
    BookObject* object;
    SessionResult result = CBookSessionReader(in, *m_pArena, m_bScrambled).Read(&object);
    if (result == SessionResult::kDamaged) return BookLoad::kDamaged;
    if (!object || !object->Is(kinds[i])) {
      // A missing object or one of the wrong kind counts as truncated when the session ended at
      // the end of the bytes, and as damaged otherwise.
      return result == SessionResult::kEnded ? BookLoad::kTruncated : BookLoad::kDamaged;
    }
    *places[i] = object;
  }
  return BookLoad::kOpened;
}

bool CAddressBook2::CheckPassword(const char* scrambled) {
  // Both texts are unscrambled before they are compared; without the password flag the book opens
  // whatever is passed.
  m_bOpened = !m_bPassword || Unscramble(scrambled) == Unscramble(m_strPassword);
  return m_bOpened;
}

size_t CAddressBook2::GetEntryCount() const {
  // Counts every association, including any whose key is not a member name.
  return m_pEntryDictionary->m_items.size();
}

bool CAddressBook2::CopyEntryFields(const char* name, BookFields& fields) const {
  fields.clear();
  if (!m_bOpened) return false;
  for (const BookObject* association : m_pEntryDictionary->m_items) {
    const BookObject* key = association->m_pKey;
    if (!key || !key->Is(BookClass::kMemberName) || key->m_strText != name) continue;
    const BookObject* entry = association->m_pValue;
    // Only the first matching association is tried: if its value is not a dictionary, the search
    // ends with false.
    if (!entry || !entry->Is(BookClass::kDictionary)) return false;
    for (const BookObject* field : entry->m_items) {
      const BookObject* id = field->m_pKey;
      const BookObject* value = field->m_pValue;
      // Malformed fields are skipped, and emplace keeps the first text of a repeated field id.
      if (!id || !id->Is(BookClass::kInt) || !value || !value->Is(BookClass::kDataValue)) continue;
      fields.emplace(id->m_nNumber, value->m_strText);
    }
    return true;
  }
  return false;
}
