#include "base/kept_profile_items.h"

#include <cstdio>
#include <string>

#include "platform/file_content_cache.h"
#include "platform/profile.h"

namespace {

// As many as the settings files the process keeps (platform/profile.cpp).
constexpr size_t kKeptItemLists = 1024;

CFileContentCache<CProfileStore::ItemList>& KeptItemLists() {
  static CFileContentCache<CProfileStore::ItemList> kept(kKeptItemLists);
  return kept;
}

// The file, its section and the table the items were defined from; empty
// when what the store read is not kept.
std::string KeptName(const CProfileStore& store, const void* table) {
  const CProfileSnapshot* read = store.GetSnapshot();
  if (!read || !read->IsKept()) return std::string();
  char tableId[2 * sizeof(void*) + 4];
  std::snprintf(tableId, sizeof tableId, "%p", table);
  return read->GetDiskPath() + '\n' + store.GetSection().str() + '\n' + tableId;
}

}  // namespace

std::shared_ptr<const CProfileStore::ItemList> FindKeptItems(const CProfileStore& store,
                                                             const void* table) {
  const std::string name = KeptName(store, table);
  if (name.empty()) return nullptr;
  return KeptItemLists().Find(name, store.GetSnapshot()->GetVersion());
}

void KeepItems(const CProfileStore& store, const void* table) {
  const std::string name = KeptName(store, table);
  if (name.empty()) return;
  KeptItemLists().Store(name, store.GetSnapshot()->GetVersion(), store.ShareItems());
}
