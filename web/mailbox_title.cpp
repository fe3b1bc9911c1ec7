/*
 * Works out a mailbox's display title from the user's list of "name,title" entries or from a fixed
 * table of the five standard mailboxes. Both lookups fall back to the mailbox name itself.
 */
#include "web/mailbox_title.h"

#include "mail/store/mailbox_name.h"

namespace {

struct StandardTitle {
  const char* pszName;
  const char* pszTitle;  // Shift_JIS
};

const StandardTitle kStandardTitles[] = {
    {"inbox", "\x8e\xf3\x90\x4d\x94\xa0"},                     // 受信箱
    {"outbox", "\x91\x97\x90\x4d\x94\xa0"},                    // 送信箱
    {"outgoing", "\x91\x97\x90\x4d\x91\xd2\x8b\x40\x94\xa0"},  // 送信待機箱
    {"draft", "\x83\x68\x83\x89\x83\x74\x83\x67"},             // ドラフト
    {"trash", "\x82\xb2\x82\xdd\x94\xa0"},                     // ごみ箱
};

}  // namespace

// Splits at the first comma only, so "a,b,c" gives Name "a" and Title "b,c".
CMailboxTitle::CMailboxTitle(const CString& entry) {
  int comma = entry.Find(',');
  if (comma < 0) {
    Name = entry;
    Title = entry;
  } else {
    Name = entry.Left(comma);
    Title = entry.Mid(comma + 1);
  }
}

bool IsTitledMailboxName(const char* name) {
  return IsValidMailboxName(name) && CString(name).Find(',') < 0;
}

void GetStandardMailboxTitle(const char* mailbox, CString& title) {
  CString name(mailbox);
  for (const StandardTitle& standard : kStandardTitles) {
    if (name.CompareNoCase(standard.pszName) == 0) {
      title = standard.pszTitle;
      return;
    }
  }
  title = name;
}

void FindMailboxTitle(const char* mailbox, CString& title, const CStringList& titles) {
  CString name(mailbox);
  // Each entry is parsed again on every call. The first one whose name matches wins, so a later
  // duplicate is never used.
  for (const CString& entry : titles) {
    CMailboxTitle candidate(entry);
    if (candidate.Name.CompareNoCase(name) == 0) {
      title = candidate.Title;
      return;
    }
  }
  title = name;
}
