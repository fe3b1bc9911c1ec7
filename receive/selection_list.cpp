/*
 * Parses the paired sequence-number and unique-id lists that selection commands carry, and reads
 * one sequence number from its text.
 */
#include "receive/selection_list.h"

#include "base/text_utils.h"
#include "platform/decimal.h"

bool SplitSelectionLists(const char* seqNos, const char* uids, CStringList& numbers,
                         CStringList& ids) {
  numbers.RemoveAll();
  ids.RemoveAll();
  // A null list reads as empty, so it fails the pairing.
  SplitToList(seqNos ? seqNos : "", numbers, ',', true);
  SplitToList(uids ? uids : "", ids, ',', true);
  return numbers.GetCount() > 0 && numbers.GetCount() == ids.GetCount();
}

long ReadSequenceNumber(const char* text) {
  return decimal::ToInt32(text);
}
