// Settings sets list their items as tables; these helpers define a table's
// items in order, read typed values back by index and copy one set's values
// into another set of the same items.
#pragma once
#include "base/profile_store.h"
#include "platform/collections.h"
#include "platform/cstring.h"
#include "platform/types.h"

struct ProfileItemDef {
  enum Type { kBool, kInt, kUInt, kLong, kString, kStringList };
  Type type;
  const char* key;
  long long number;  // default of a number or bool; maximum count of a list
  const char* text;  // default of a string
};

// Defines the items in table order (each read at once); indexes[n] receives
// the index of row n.
void DefineProfileItems(CProfileStore& store, const ProfileItemDef* defs, int count, int* indexes);

// Typed values of the item at an index; the type's zero value (an empty list)
// when the index holds no item of that type.
bool GetBoolItemValue(const CProfileStore& store, int index);
int GetIntItemValue(const CProfileStore& store, int index);
UINT GetUIntItemValue(const CProfileStore& store, int index);
LONG GetLongItemValue(const CProfileStore& store, int index);
const CStringList& GetStringListItemValue(const CProfileStore& store, int index);
