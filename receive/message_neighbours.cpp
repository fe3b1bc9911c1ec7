#include "receive/message_neighbours.h"

#include <cstdint>

#include "mail/mime/mime_entity.h"
#include "mail/store/message_key.h"
#include "mail/store/message_list.h"

namespace {

// The entry at a zero-based index given in 64 bits, so that no position near
// the limits of long wraps into the list.
void TakeEntry(const CMessageList& list, int64_t index, int64_t shown, CString& number,
               CString& uid) {
  if (index < 0 || index >= list.GetCount()) return;
  CMimeEntity* entry = list.GetAt(int(index));
  if (!entry) return;
  number.Format("%lld", static_cast<long long>(shown));
  uid = GetMessageKey(*entry);
}

}  // namespace

void GetPrevious(const CMessageList& list, long position, CString& number, CString& uid) {
  TakeEntry(list, int64_t(position) - 2, int64_t(position) - 1, number, uid);
}

void GetNext(const CMessageList& list, long position, CString& number, CString& uid) {
  TakeEntry(list, int64_t(position), int64_t(position) + 1, number, uid);
}
