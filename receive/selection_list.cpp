#include "receive/selection_list.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "base/text_utils.h"

BOOL SplitSelectionLists(const char* seqNos, const char* uids, CStringList& numbers,
                         CStringList& ids) {
  numbers.RemoveAll();
  ids.RemoveAll();
  SplitToList(seqNos ? seqNos : "", numbers, ',', TRUE);
  SplitToList(uids ? uids : "", ids, ',', TRUE);
  return numbers.GetCount() > 0 && numbers.GetCount() == ids.GetCount();
}

long ReadSequenceNumber(const char* text) {
  if (!text) return 0;
  long value = std::strtol(text, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return value;
}
