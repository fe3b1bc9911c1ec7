#include "base/bool_profile_item.h"

#include "base/profile_store.h"

void CBoolProfileItem::Load(CProfileStore& store) {
  m_value = store.GetBool(GetKey(), m_default);
}

BOOL CBoolProfileItem::Save(CProfileStore& store, BOOL force) {
  if (!ShouldSave(force)) return FALSE;
  return store.WriteBool(GetKey(), m_value, m_value != m_default);
}
