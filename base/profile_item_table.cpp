/*
 * Turns table rows into typed items of a store and reads their values back. DefineProfileItems
 * gives each row the index it will hold: the store's item count before the call plus the row
 * number. It then defines the items through DefineItemsOnce. The Get*ItemValue functions fetch the
 * item at an index and check its kind with dynamic_cast. A missing item or one of another kind
 * gives the type's zero value.
 */
#include "base/profile_item_table.h"

#include <memory>

#include "base/bool_profile_item.h"
#include "base/int_profile_item.h"
#include "base/kept_profile_items.h"
#include "base/long_profile_item.h"
#include "base/string_list_profile_item.h"
#include "base/string_profile_item.h"
#include "base/uint_profile_item.h"

namespace {

// Every item is made with the save flag TRUE. The number is the default of a bool, int, UINT or
// LONG, or a list's maximum count.
std::unique_ptr<CProfileItem> MakeItem(const ProfileItemDef& def) {
  switch (def.type) {
    case ProfileItemDef::kBool:
      // Any nonzero number gives TRUE.
      return std::make_unique<CBoolProfileItem>(def.key, TRUE, def.number ? TRUE : FALSE);
    case ProfileItemDef::kInt:
      return std::make_unique<CIntProfileItem>(def.key, TRUE, int(def.number));
    case ProfileItemDef::kUInt:
      return std::make_unique<CUIntProfileItem>(def.key, TRUE, UINT(def.number));
    case ProfileItemDef::kLong:
      return std::make_unique<CLongProfileItem>(def.key, TRUE, LONG(def.number));
    case ProfileItemDef::kString:
      return std::make_unique<CStringProfileItem>(def.key, TRUE, def.text);
    case ProfileItemDef::kStringList:
      return std::make_unique<CStringListProfileItem>(def.key, TRUE, int(def.number));
  }
  return nullptr;
}

template <class Item>
const Item* ItemAt(const CProfileStore& store, int index) {
  return dynamic_cast<const Item*>(store.GetItem(index));
}

}  // namespace

void DefineProfileItems(CProfileStore& store, const ProfileItemDef* defs, int count, int* indexes) {
  const int first = store.GetItemCount();
  // Indexes are filled before any item is made, so they hold whether the lambda runs or earlier
  // items are taken. With 5 items already defined and 3 rows, they are 5, 6 and 7.
  for (int n = 0; n < count; ++n) indexes[n] = first + n;
  // A set read from a file that has not changed takes the items read before.
  DefineItemsOnce(store, defs, [&] {
    for (int n = 0; n < count; ++n) store.DefineItem(MakeItem(defs[n]));
  });
}

bool GetBoolItemValue(const CProfileStore& store, int index) {
  auto* item = ItemAt<CBoolProfileItem>(store, index);
  return item && item->GetValue();
}

int GetIntItemValue(const CProfileStore& store, int index) {
  auto* item = ItemAt<CIntProfileItem>(store, index);
  return item ? item->GetValue() : 0;
}

UINT GetUIntItemValue(const CProfileStore& store, int index) {
  auto* item = ItemAt<CUIntProfileItem>(store, index);
  return item ? item->GetValue() : 0;
}

LONG GetLongItemValue(const CProfileStore& store, int index) {
  auto* item = ItemAt<CLongProfileItem>(store, index);
  return item ? item->GetValue() : 0;
}

// A missing list returns a reference to one static empty list, so the returned reference never
// dangles.
const CStringList& GetStringListItemValue(const CProfileStore& store, int index) {
  static const CStringList kEmpty;
  auto* item = ItemAt<CStringListProfileItem>(store, index);
  return item ? item->GetValue() : kEmpty;
}
