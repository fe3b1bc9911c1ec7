/*
 * Reads the text with the default as fallback, and on save passes whether the text differs from
 * that default.
 */
#include "base/string_profile_item.h"

#include "base/profile_store.h"

void CStringProfileItem::Load(CProfileStore& store) {
  m_value = store.GetString(GetKey(), m_default);
}

bool CStringProfileItem::Save(CProfileStore& store, bool force) const {
  if (!ShouldSave(force)) return false;
  return store.WriteString(GetKey(), m_value, m_value != m_default);
}
