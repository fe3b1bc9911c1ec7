#include "base/int_profile_item.h"

#include "base/profile_store.h"

void CIntProfileItem::Load(CProfileStore& store) {
  m_value = store.GetInt(GetKey(), m_default);
}

bool CIntProfileItem::Save(CProfileStore& store, bool force) const {
  if (!ShouldSave(force)) return false;
  // Nothing is written when ShouldSave declines; the last argument tells the store whether the
  // value differs from the default.
  return store.WriteInt(GetKey(), m_value, m_value != m_default);
}
