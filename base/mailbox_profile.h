// A user's mailbox titles: section Mailbox of mailbox.ini.
#pragma once
#include "base/profile_store.h"
#include "platform/collections.h"

class CMailboxProfile : public CProfileStore {
 public:
  enum Item { kMailboxTitle, kItemCount };

  // Reads the titles from the file at path; a missing file gives none.
  explicit CMailboxProfile(const char* path);

  int GetIndex(Item item) const { return m_nIndex[item]; }

  // One entry per titled mailbox: the name, a comma and its title (the name
  // alone when the title is empty). Changed entries are kept by Save.
  const CStringList& GetMailboxTitle() const;
  CStringList& GetMailboxTitleList();

 private:
  int m_nIndex[kItemCount] = {};
};
