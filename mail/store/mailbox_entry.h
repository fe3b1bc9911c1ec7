// CMailboxEntry: one entry of a mailbox list as a store's mailbox tree gives
// it. A mailbox list is a vector of them, owned by the caller that received it.
#pragma once
#include <cstdint>

#include "platform/cstring.h"

struct CMailboxEntry {
  // Bits of Attributes.
  static constexpr uint8_t kMayHaveChildren = 1;
  static constexpr uint8_t kSelectable = 2;

  int Index = 0;           // position among its siblings (or among the entries kept)
  CString Name;            // '/' between levels
  uint8_t Attributes = 0;  // the bits above
};
