/*
 * Loads the value from the store with the default as fallback, and writes it back only when
 * ShouldSave allows.
 */
#include "base/uint_profile_item.h"

#include "base/profile_store.h"

void CUIntProfileItem::Load(CProfileStore& store) {
  m_value = store.GetUInt(GetKey(), m_default);
}

bool CUIntProfileItem::Save(CProfileStore& store, bool force) const {
  if (!ShouldSave(force)) return false;
  return store.WriteUInt(GetKey(), m_value, m_value != m_default);
}
