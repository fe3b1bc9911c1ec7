// The records an address book file holds, as one load reads them. Every
// record of a load lives in that load's arena: a record reached twice through
// back-references is still one object, freed once with the arena.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/cstring.h"

// Class ids of the object stream.
enum class BookClass : uint16_t {
  kList = 0x8033,
  kDictionary = 0x8022,
  kAssociation = 0x8008,
  kInt = 0x800A,
  kText = 0x800B,
  kPlain = 0x8007,
  kDataValue = 1001,
  kSimpleData = 1002,
  kMemberName = 1004,
};

// True for the tags that name a class a book may hold.
bool IsBookClass(uint16_t tag);

struct BookObject {
  explicit BookObject(BookClass type) : m_type(type) {}
  BookClass m_type;
  int32_t m_nNumber = 0;  // an integer's value; the first int of the others
  int32_t m_nSecond = 0;  // a member name's second int
  uint8_t m_nKind = 255;  // a simple data record's kind
  CString m_strText;      // a text, a data value, a member name, a simple data key
  CString m_strFirst;     // a simple data record's two texts
  CString m_strSecond;
  std::vector<BookObject*> m_items;  // a list's items; a dictionary's associations
  BookObject* m_pKey = nullptr;      // an association's key and value (null: nil)
  BookObject* m_pValue = nullptr;

  bool Is(BookClass type) const { return m_type == type; }
};

// Owns every record of one load.
class CBookArena {
 public:
  // Null once the arena holds its limit of records: a book that needs more is
  // no book this system reads.
  BookObject* Make(BookClass type);
  size_t GetCount() const { return m_objects.size(); }

 private:
  std::vector<std::unique_ptr<BookObject>> m_objects;
};
