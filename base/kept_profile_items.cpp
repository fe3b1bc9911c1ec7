#include "base/kept_profile_items.h"

#include <cstdio>
#include <memory>
#include <string>

#include "base/bad_setting.h"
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

// The items kept for the file store reads (in a CReadOnce scope) and for
// the item table named by table; null when there are none.
std::shared_ptr<const CProfileStore::ItemList> FindKeptItems(const CProfileStore& store,
                                                             const void* table) {
  const std::string name = KeptName(store, table);
  if (name.empty()) return nullptr;
  return KeptItemLists().Find(name, store.GetSnapshot()->GetVersion());
}

// Keeps the items store read for its file and table, when what it read is
// a version kept for the process (CProfileSnapshot::IsKept).
void KeepItems(const CProfileStore& store, const void* table) {
  const std::string name = KeptName(store, table);
  if (name.empty()) return;
  KeptItemLists().Store(name, store.GetSnapshot()->GetVersion(), store.ShareItems());
}

}  // namespace

void DefineItemsOnce(CProfileStore& store, const void* table, const std::function<void()>& define) {
  CReadOnce once(store);
  // A collector must hear every report, which only a new reading gives.
  const bool shared = store.GetItemCount() == 0 && !IsCollectingBadSettings();
  if (shared) {
    if (auto kept = FindKeptItems(store, table)) {
      store.UseSharedItems(std::move(kept));
      return;
    }
  }
  define();
  if (shared) KeepItems(store, table);
}
