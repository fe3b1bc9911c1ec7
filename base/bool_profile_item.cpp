/*
 * Reads the flag from the store with the default standing in, and writes it back only when
 * ShouldSave(force) allows.
 */
#include "base/bool_profile_item.h"

#include "base/profile_store.h"

void CBoolProfileItem::Load(CProfileStore& store) {
  m_value = store.GetBool(GetKey(), m_default);
}

bool CBoolProfileItem::Save(CProfileStore& store, bool force) const {
  if (!ShouldSave(force)) return false;
  // The third argument tells the store whether the value differs from the default.
  return store.WriteBool(GetKey(), m_value, m_value != m_default);
}
