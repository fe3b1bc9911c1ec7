// The display order of a mailbox's message list: by subject, sender, date,
// size or priority, forward or reversed. Every order is total: messages with
// equal keys keep the order of their sequence numbers (reversed with the
// rest), so a page shows the same order on every request.
#pragma once
#include <memory>
#include <vector>

#include "platform/types.h"

class CMessageList;
class CSavedListView;
class CMimeEntity;

enum MessageSortType {
  kSortNone = 0,
  kSortSubject = 1,
  kSortFrom = 2,
  kSortDate = 3,
  kSortSize = 4,
  kSortPriority = 5,
};

// A new vector of the list's messages (still owned by the list) in the order
// of the sort type; any other type keeps the list's order, or with reverse
// set orders by descending sequence number. Keys are computed once per
// message and kept in it. A null or empty list gives an empty vector.
std::unique_ptr<std::vector<CMimeEntity*>> SortMessageList(CMessageList* list, int sortType,
                                                           bool reverse);

// The same order for a saved list: the positions of its messages (from 0).
std::unique_ptr<std::vector<int>> SortSavedList(const CSavedListView& list, int sortType,
                                                bool reverse);
