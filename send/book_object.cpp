#include "send/book_object.h"

namespace {

// Far above any book a person keeps (each entry takes a handful of records),
// far below what would strain the server.
constexpr size_t kMaxObjects = 1u << 18;

}  // namespace

bool IsBookClass(uint16_t tag) {
  switch (static_cast<BookClass>(tag)) {
    case BookClass::kList:
    case BookClass::kDictionary:
    case BookClass::kAssociation:
    case BookClass::kInt:
    case BookClass::kText:
    case BookClass::kPlain:
    case BookClass::kDataValue:
    case BookClass::kSimpleData:
    case BookClass::kMemberName:
      return true;
  }
  return false;
}

BookObject* CBookArena::Make(BookClass type) {
  if (m_objects.size() >= kMaxObjects) return nullptr;
  m_objects.push_back(std::make_unique<BookObject>(type));
  return m_objects.back().get();
}
