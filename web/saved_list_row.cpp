/*
 * Caches one entity filled from a saved list view. It reuses the entity while the same list and
 * index are asked for, and refills it otherwise; a failed fill leaves nothing cached.
 */
#include "web/saved_list_row.h"

#include "mail/store/saved_list_view.h"

CMimeEntity* CSavedListRow::Show(const CSavedListView& list, int i, bool& fresh) {
  fresh = false;
  if (m_entity && m_list == &list && m_index == i) return &*m_entity;
  Drop();
  m_entity.emplace();
  if (!list.Fill(i, *m_entity)) {
    Drop();
    return nullptr;
  }
  m_list = &list;
  m_index = i;
  fresh = true;
  return &*m_entity;
}

void CSavedListRow::Drop() {
  m_entity.reset();
  m_list = nullptr;
  m_index = -1;
}
