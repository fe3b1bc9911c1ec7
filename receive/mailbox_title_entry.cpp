#include "receive/mailbox_title_entry.h"

#include <iterator>

#include "web/mailbox_title.h"

BOOL SetMailboxTitleEntry(CStringList& titles, const char* name, const char* title) {
  for (const CString& entry : titles) {
    const CMailboxTitle existing(entry);
    // The mailbox has that title already, or another mailbox shows it.
    if (existing.Title.CompareNoCase(title) == 0) return FALSE;
  }
  // Every entry of the name goes, so no older one can still be found first.
  for (auto it = titles.begin(); it != titles.end();) {
    it = CMailboxTitle(*it).Name.CompareNoCase(name) == 0 ? titles.erase(it) : std::next(it);
  }
  CString entry(name);
  if (title && *title) entry += CString(",") + title;
  titles.AddTail(entry);
  return TRUE;
}

bool RenameTitleEntries(CStringList& titles, const char* oldName, const char* newName) {
  bool changed = false;
  for (CString& entry : titles) {
    const CMailboxTitle existing(entry);
    if (existing.Name.CompareNoCase(oldName) != 0) continue;
    const bool titled = entry.Find(',') >= 0;
    entry = titled ? CString(newName) + "," + existing.Title : CString(newName);
    changed = true;
  }
  return changed;
}
