/*
 * Loads and saves a list setting through the store, never reading more than kMaxReadCount entries.
 */
#include "base/string_list_profile_item.h"

#include "base/profile_store.h"

CString CStringListProfileItem::EntryKey(int n) const {
  CString key;
  key.Format("%s%d", GetKey().c_str(), n);
  return key;
}

void CStringListProfileItem::Load(CProfileStore& store) {
  int count = store.GetInt(GetKey(), 0);
  if (count > kMaxReadCount) count = kMaxReadCount;
  for (int n = 0; n < count; ++n) m_list.AddTail(store.GetString(EntryKey(n), ""));
}

bool CStringListProfileItem::Save(CProfileStore& store, bool force) const {
  if (!ShouldSave(force)) return false;
  // Entries under the old count are erased first, so a shorter list leaves nothing stale behind:
  // with an old count of 5 and 2 items now, key0 to key4 are removed and then key0 and key1 are
  // written.
  int old = store.GetInt(GetKey(), 0);
  if (old > kMaxReadCount) old = kMaxReadCount;
  bool ok = true;
  for (int n = 0; n < old; ++n) ok &= store.WriteString(EntryKey(n), nullptr, FALSE);
  int count = m_list.GetCount();
  // A positive limit keeps only the first entries; those beyond it are neither written nor
  // counted.
  if (m_nMaxCount > 0 && m_nMaxCount < count) count = m_nMaxCount;
  ok &= store.WriteInt(GetKey(), count, count > 0);
  int n = 0;
  for (auto it = m_list.begin(); n < count; ++it, ++n)
    ok &= store.WriteString(EntryKey(n), *it, TRUE);
  return ok;
}
