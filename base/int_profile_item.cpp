#include "base/int_profile_item.h"

#include "base/profile_store.h"

void CIntProfileItem::Load(CProfileStore& store) {
  m_value = store.GetInt(GetKey(), m_default);
}

BOOL CIntProfileItem::Save(CProfileStore& store, BOOL force) {
  if (!ShouldSave(force)) return FALSE;
  return store.WriteInt(GetKey(), m_value, m_value != m_default);
}
