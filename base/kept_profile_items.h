// The items a settings set read from one version of its file, kept for the
// process and shared read-only by every set of the same table that reads
// that version again, so that a request does not parse the same settings
// anew. A changed file (edited in place or replaced by rename) has another
// version and is read again.
#pragma once
#include <functional>

#include "base/profile_store.h"

// Defines the items of an empty store by define (its DefineItem calls, in
// the order of table), all read from one reading of the file; or, when the
// same version of the file was read so before, takes the items kept from
// then, which have the indexes define would have given them.
void DefineItemsOnce(CProfileStore& store, const void* table, const std::function<void()>& define);
