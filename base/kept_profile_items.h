// The items a settings set read from one version of its file, kept for the
// process and shared read-only by every set of the same table that reads
// that version again, so that a request does not parse the same settings
// anew. A changed file (edited in place or replaced by rename) has another
// version and is read again.
#pragma once
#include <memory>

#include "base/profile_store.h"

// The items kept for the file store reads (in a CReadOnce scope) and for
// the item table named by table; null when there are none.
std::shared_ptr<const CProfileStore::ItemList> FindKeptItems(const CProfileStore& store,
                                                             const void* table);
// Keeps the items store read for its file and table, when what it read is
// a version kept for the process (CProfileSnapshot::IsKept).
void KeepItems(const CProfileStore& store, const void* table);
