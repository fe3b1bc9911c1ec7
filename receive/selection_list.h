// Selection lists: a command names the messages it acts on by a list of
// sequence numbers and a list of unique ids, both comma-separated, paired by
// position.
#pragma once
#include "platform/collections.h"
#include "platform/types.h"

// Cuts both texts at ',' (blanks trimmed, empty and repeated items dropped).
// true when they pair: the same number of items, at least one.
bool SplitSelectionLists(const char* seqNos, const char* uids, CStringList& numbers,
                         CStringList& ids);

// A sequence number read as decimal: optional leading blanks and sign, then
// digits up to the first other character; 0 without digits. Values beyond
// 32 bits stop at the nearest limit.
long ReadSequenceNumber(const char* text);
