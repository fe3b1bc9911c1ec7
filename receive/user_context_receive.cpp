/*
 * Carries out receive operations on a user's store: each user-context form forwards to its store
 * form, which does the work. Removal and copying both split the paired selection lists first, then
 * act one message at a time and stop at the first refusal. Removal orders the messages through a
 * heap, while copying keeps list order and renumbers as it goes. The message list and the
 * neighbours come from the list the store saved, which LoadSavedList reads.
 */
#include "receive/user_context_receive.h"

#include <algorithm>
#include <string>
#include <vector>

#include "mail/mime/mime_entity.h"
#include "mail/net/mail_server.h"
#include "mail/store/message_list.h"
#include "receive/download_file.h"
#include "receive/download_file_name.h"
#include "receive/message_key_heap.h"
#include "receive/message_neighbours.h"
#include "receive/selection_list.h"
#include "web/user_context.h"

std::unique_ptr<CMessageList> LoadSavedList(const CMailServer& store) {
  auto list = std::make_unique<CMessageList>();
  // A failed read yields null rather than an empty list, so callers can tell a missing saved list
  // from an empty one.
  if (!store.GetServerCache().LoadServerList(*list)) return nullptr;
  return list;
}

std::unique_ptr<CMessageList> GetMessageList(CUserContext& user, bool refresh) {
  return GetMessageList(user.GetStore(), refresh);
}

std::unique_ptr<CMessageList> GetMessageList(CMailServer* store, bool refresh) {
  if (!store) return nullptr;
  if (!refresh) {
    // A saved list that cannot be read falls through to asking the store, so no refresh is needed
    // just to get some list.
    if (std::unique_ptr<CMessageList> saved = LoadSavedList(*store)) return saved;
  }
  return store->GetMessageList();
}

BOOL RemoveMessages(CUserContext& user, const char* seqNos, const char* uids) {
  return RemoveMessages(user.GetStore(), seqNos, uids);
}

bool RemoveMessages(CMailStore* store, const char* seqNos, const char* uids) {
  if (!store) return false;
  CStringList numbers, ids;
  // Unpaired lists fail before the heap is built, so nothing is removed.
  if (!SplitSelectionLists(seqNos, uids, numbers, ids)) return false;
  CMessageKeyHeap heap;
  auto id = ids.begin();
  for (const CString& number : numbers) {
    // Each key holds the number as a value for ordering and as the text the store is given; the id
    // iterator advances in step, and the pairing check keeps it in range.
    heap.Push(CMessageKey{ReadSequenceNumber(number), number, *id++});
  }
  bool removed = false;
  while (!heap.IsEmpty()) {
    const CMessageKey& top = heap.Top();
    removed = store->DeleteMessage(top.numberText, top.uid);
    // The key is popped only after the store accepted it; on a refusal the loop ends with removed
    // false.
    if (!removed) break;
    heap.Pop();
  }
  return removed;
}

BOOL CopyMessages(CUserContext& user, const char* seqNos, const char* uids, const char* target,
                  bool move) {
  return CopyMessages(user.GetStore(), seqNos, uids, target, move);
}

bool CopyMessages(CMailStore* store, const char* seqNos, const char* uids, const char* target,
                  bool move) {
  if (!store) return false;
  CStringList numbers, ids;
  if (!SplitSelectionLists(seqNos, uids, numbers, ids)) return false;
  bool copied = false;
  auto id = ids.begin();
  // A moved message leaves its mailbox, and every number above it moves up
  // one place: later numbers are counted down past the messages gone.
  std::vector<long> moved;
  for (const CString& number : numbers) {
    const long n = ReadSequenceNumber(number);
    // Example: moving "3,5,7" asks for 3, then for 5 as 4 (one moved below it), then for 7 as 5
    // (two below it).
    const long below =
        long(std::count_if(moved.begin(), moved.end(), [n](long m) { return m < n; }));
    const CString place = below ? CString(std::to_string(n - below).c_str()) : number;
    copied = store->CopyMessage(place, *id++, target, move);
    if (!copied) break;
    // Only a move shifts later numbers; a copy leaves the source mailbox as it was.
    if (move) moved.push_back(n);
  }
  return copied;
}

BOOL DownloadMessage(CUserContext& user, const char* seqNo, const char* uid, CString& path,
                     bool raw, CString* fileName) {
  return DownloadMessage(user.GetStore(), seqNo, uid, path, raw, fileName);
}

bool DownloadMessage(CMailServer* store, const char* seqNo, const char* uid, CString& path,
                     bool raw, CString* fileName) {
  // path is cleared first, so a caller never sees an earlier path after a failure.
  path.Empty();
  if (!store) return false;
  std::unique_ptr<CMimeEntity> message = store->GetMessage(seqNo, uid);
  if (!message) return false;
  // The file name is set before writing, so it can be filled even when the write then fails.
  if (fileName) *fileName = DownloadFileName(*message);
  return WriteDownloadFile(*message, store->GetServerCache().GetFolders().current.GetPath(), uid,
                           path, raw);
}

void OpenMessageNeighbours(CUserContext& user, long position, CString& previousNumber,
                           CString& nextNumber, CString& previousUid, CString& nextUid) {
  OpenMessageNeighbours(user.GetStore(), position, previousNumber, nextNumber, previousUid,
                        nextUid);
}

void OpenMessageNeighbours(CMailServer* store, long position, CString& previousNumber,
                           CString& nextNumber, CString& previousUid, CString& nextUid) {
  if (!store) return;
  // Neighbours come from the saved list only; the server is never asked here.
  std::unique_ptr<CMessageList> list = LoadSavedList(*store);
  if (!list) return;
  GetPrevious(*list, position, previousNumber, previousUid);
  GetNext(*list, position, nextNumber, nextUid);
}
