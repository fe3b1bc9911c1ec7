#include "base/long_profile_item.h"

#include "base/profile_store.h"

void CLongProfileItem::Load(CProfileStore& store) {
  m_value = store.GetLong(GetKey(), m_default);
}

// Nothing is written when ShouldSave declines; the last argument tells the store whether the value
// differs from the default.
bool CLongProfileItem::Save(CProfileStore& store, bool force) const {
  if (!ShouldSave(force)) return false;
  return store.WriteLong(GetKey(), m_value, m_value != m_default);
}
