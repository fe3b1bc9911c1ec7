// CSavedListRow: the one row of a saved list (mail/store/saved_list_view.h)
// a page is writing, made when the block reaches it and dropped for the next.
#pragma once
#include <optional>

#include "mail/mime/mime_entity.h"

class CSavedListView;

class CSavedListRow {
 public:
  // Message i of the list; the same entity again while i stays the row.
  // Null when it cannot be made. fresh is set when the entity was made now.
  CMimeEntity* Show(const CSavedListView& list, int i, bool& fresh);
  void Drop();

 private:
  std::optional<CMimeEntity> m_entity;
  const CSavedListView* m_list = nullptr;
  int m_index = -1;
};
