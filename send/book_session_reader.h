// One object session of a book file: the marker, then one object record with
// everything it holds. Records are numbered from 1 in the order they begin;
// a reference names one read earlier in the same session. What a record may
// be is checked where it stands: a dictionary holds associations only.
#pragma once
#include <vector>

#include "send/book_bytes.h"
#include "send/book_object.h"

enum class SessionResult {
  kRead,     // the record was read whole
  kEnded,    // the file ended inside it; what was read whole is kept
  kDamaged,  // no book: wrong marker, unknown class, bad reference, too deep
};

class CBookSessionReader {
 public:
  // scrambled: the strings of data values and member names are scrambled.
  CBookSessionReader(CBookBytes& in, CBookArena& arena, bool scrambled)
      : m_in(in), m_arena(arena), m_bScrambled(scrambled) {}

  // *object is the session's object: null for nil or when the file ended
  // before its first tag; a collection cut short by the end keeps its items.
  SessionResult Read(BookObject** object);

 private:
  SessionResult ReadRecord(int depth, BookObject** object);
  SessionResult ReadReference(BookObject** object);
  SessionResult ReadPayload(BookObject& object, int depth);
  SessionResult ReadItems(BookObject& collection, int depth);
  SessionResult ReadAssociation(BookObject& association, int depth);
  SessionResult ReadSimpleData(BookObject& object);
  SessionResult ReadMemberName(BookObject& object);
  bool ReadText(CString& text, bool scrambled);

  CBookBytes& m_in;
  CBookArena& m_arena;
  bool m_bScrambled;
  std::vector<BookObject*> m_numbered;  // number n at n - 1
};
