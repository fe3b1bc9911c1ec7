/*
 * Binds one string-list item to the Mailbox section and serves its list through the index that
 * DefineProfileItems stored in m_nIndex.
 */
#include "base/mailbox_profile.h"

#include "base/profile_item_table.h"
#include "base/string_list_profile_item.h"

namespace {

const ProfileItemDef kItems[CMailboxProfile::kItemCount] = {
    {ProfileItemDef::kStringList, "MailboxTitle", 0, nullptr},
};

}  // namespace

// The store is reset, opened and given its section first, so the items are defined against this
// file and section.
CMailboxProfile::CMailboxProfile(const char* path) {
  Reset();
  Open(path, TRUE);
  SetSection("Mailbox");
  DefineProfileItems(*this, kItems, kItemCount, m_nIndex);
}

const CStringList& CMailboxProfile::GetMailboxTitle() const {
  return GetStringListItemValue(*this, m_nIndex[kMailboxTitle]);
}

CStringList& CMailboxProfile::GetMailboxTitleList() {
  // Goes through EditItem, unlike the const getter, to hand out a writable list.
  return static_cast<CStringListProfileItem*>(EditItem(m_nIndex[kMailboxTitle]))->GetList();
}
