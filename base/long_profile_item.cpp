#include "base/long_profile_item.h"

#include "base/profile_store.h"

void CLongProfileItem::Load(CProfileStore& store) {
  m_value = store.GetLong(GetKey(), m_default);
}

BOOL CLongProfileItem::Save(CProfileStore& store, BOOL force) {
  if (!ShouldSave(force)) return FALSE;
  return store.WriteLong(GetKey(), m_value, m_value != m_default);
}
