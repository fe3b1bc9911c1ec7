/*
 * Reads one object session of a book file into records of the load's arena, recursing from each
 * record's tag into its payload. Every step returns kRead, kEnded or kDamaged, and the first
 * result other than kRead stops each caller above it. m_numbered takes each record as it begins,
 * so a reference tag followed by n gives the nth record begun in this session, even one whose
 * payload is still being read. Text of data values and member names goes through ScrambleText when
 * the reader was made for a scrambled book.
 */
#include "send/book_session_reader.h"

#include "base/byte_buffer.h"
#include "base/scrambler.h"

namespace {

constexpr uint32_t kSessionMarker = 0x8888;
constexpr uint16_t kReferenceTag = 0xFFFF;
// Books nest three levels deep; anything far deeper is not a book.
constexpr int kMaxDepth = 64;

// A payload of fixed parts is either read whole or cut by the end.
SessionResult ReadOrEnded(bool read) {
  return read ? SessionResult::kRead : SessionResult::kEnded;
}

}  // namespace

SessionResult CBookSessionReader::Read(BookObject** object) {
  *object = nullptr;
  // Numbers start over with each session, so a reference can never name a record of an earlier
  // one.
  m_numbered.clear();
  uint32_t marker;
  if (!m_in.ReadWord(marker)) return SessionResult::kEnded;
  if (marker != kSessionMarker) return SessionResult::kDamaged;
  return ReadRecord(0, object);
}

SessionResult CBookSessionReader::ReadRecord(int depth, BookObject** object) {
  *object = nullptr;
  // The session's object is depth 0. Each nested record adds one, and past 64 the file is damaged,
  // which bounds the recursion.
  if (depth > kMaxDepth) return SessionResult::kDamaged;
  uint16_t tag;
  if (!m_in.ReadShort(tag)) return SessionResult::kEnded;
  if (tag == kReferenceTag) return ReadReference(object);
  if (!IsBookClass(tag)) return SessionResult::kDamaged;
  BookObject* made = m_arena.Make(static_cast<BookClass>(tag));
  if (!made) return SessionResult::kDamaged;
  // Numbered before its payload is read, so the number follows start order: a list read first is
  // 1, its first item is 2.
  m_numbered.push_back(made);
  *object = made;
  return ReadPayload(*made, depth);
}

SessionResult CBookSessionReader::ReadReference(BookObject** object) {
  uint32_t number;
  if (!m_in.ReadWord(number)) return SessionResult::kEnded;
  // 0 is nil and gives null; with three records numbered, 3 gives m_numbered[2], and 4 or more is
  // damaged.
  if (number > m_numbered.size()) return SessionResult::kDamaged;
  *object = number == 0 ? nullptr : m_numbered[number - 1];
  return SessionResult::kRead;
}

SessionResult CBookSessionReader::ReadPayload(BookObject& object, int depth) {
  switch (object.m_type) {
    case BookClass::kList:
    case BookClass::kDictionary:
      return ReadItems(object, depth);
    case BookClass::kAssociation:
      return ReadAssociation(object, depth);
    case BookClass::kInt:
      return ReadOrEnded(m_in.ReadInt(object.m_nNumber));
    case BookClass::kText:
      return ReadOrEnded(ReadText(object.m_strText, false));
    case BookClass::kPlain:
      return SessionResult::kRead;
    case BookClass::kDataValue:
      return ReadOrEnded(ReadText(object.m_strText, m_bScrambled));
    case BookClass::kSimpleData:
      return ReadSimpleData(object);
    case BookClass::kMemberName:
      return ReadMemberName(object);
  }
  return SessionResult::kDamaged;
}

// The count is only a promise: items are read while the file holds them, and
// nothing is reserved for it.
SessionResult CBookSessionReader::ReadItems(BookObject& collection, int depth) {
  uint32_t count;
  if (!m_in.ReadWord(count)) return SessionResult::kEnded;
  const bool dictionary = collection.Is(BookClass::kDictionary);
  // Items read whole before an ending or a damage stay in the collection.
  for (uint32_t i = 0; i < count; ++i) {
    BookObject* item;
    SessionResult result = ReadRecord(depth + 1, &item);
    if (result != SessionResult::kRead) return result;
    // A dictionary item must be an association; nil or a reference to another class makes the book
    // damaged. A list may hold null items.
    if (dictionary && (!item || !item->Is(BookClass::kAssociation))) {
      return SessionResult::kDamaged;
    }
    collection.m_items.push_back(item);
  }
  return SessionResult::kRead;
}

SessionResult CBookSessionReader::ReadAssociation(BookObject& association, int depth) {
  // The key is numbered before the value is read, so a reference in the value can name the key.
  SessionResult result = ReadRecord(depth + 1, &association.m_pKey);
  if (result != SessionResult::kRead) return result;
  return ReadRecord(depth + 1, &association.m_pValue);
}

SessionResult CBookSessionReader::ReadSimpleData(BookObject& object) {
  bool read = ReadText(object.m_strText, false) && m_in.ReadInt(object.m_nNumber) &&
              m_in.ReadByte(object.m_nKind) && ReadText(object.m_strFirst, false) &&
              ReadText(object.m_strSecond, false);
  return ReadOrEnded(read);
}

SessionResult CBookSessionReader::ReadMemberName(BookObject& object) {
  bool read = ReadText(object.m_strText, m_bScrambled) && m_in.ReadInt(object.m_nNumber) &&
              m_in.ReadInt(object.m_nSecond);
  return ReadOrEnded(read);
}

bool CBookSessionReader::ReadText(CString& text, bool scrambled) {
  if (!m_in.ReadString(text)) return false;
  if (scrambled) {
    CByteBuffer plain;
    // plain is only a work buffer; the text is replaced by what ScrambleText returns.
    text = ScrambleText(plain, text, false);
  }
  return true;
}
