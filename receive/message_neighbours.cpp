#include "receive/message_neighbours.h"

#include "mail/mime/mime_entity.h"
#include "mail/store/message_key.h"
#include "mail/store/message_list.h"

namespace {

// The entry at a zero-based index, shown with its one-based number. Positions
// near the limits of long are checked before any arithmetic on them, so none
// can wrap into the list.
void TakeEntry(const CMessageList& list, long index, CString& number, CString& uid) {
  if (index < 0 || index >= list.GetCount()) return;
  CMimeEntity* entry = list.GetAt(int(index));
  if (!entry) return;
  number.Format("%ld", index + 1);
  uid = GetMessageKey(*entry);
}

}  // namespace

void GetPrevious(const CMessageList& list, long position, CString& number, CString& uid) {
  if (position >= 2) TakeEntry(list, position - 2, number, uid);
}

void GetNext(const CMessageList& list, long position, CString& number, CString& uid) {
  TakeEntry(list, position, number, uid);
}
