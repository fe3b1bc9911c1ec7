/*
 * Mailbox page variables. Inside a repeat block they read the page's mailbox list at the repeat
 * index, and outside one they read the page's current mailbox. Titles come from the user's title
 * table when the page has one, else from the standard titles.
 */
#include "web/mailbox_variables.h"

#include <vector>

#include "base/mailbox_profile.h"
#include "mail/store/mailbox_entry.h"
#include "web/mailbox_title.h"
#include "web/page_output.h"
#include "web/template_page.h"

namespace {

// Inside a block the list entry of the repetition, outside the page's
// mailbox; null when there is none to show.
const CString* ShownMailbox(const CTemplatePage& page) {
  if (page.GetRepeatIndex() >= 0) return page.GetMailboxListName(page.GetRepeatIndex());
  // An empty current mailbox counts as none, so the title variable writes nothing for it.
  return page.GetMailbox().IsEmpty() ? nullptr : &page.GetMailbox();
}

}  // namespace

void WriteMailboxCount(CTemplatePage& page, const CString&, CPageOutput& output) {
  const std::vector<CMailboxEntry>* list = page.GetMailboxList();
  output.WriteNumber(list ? static_cast<long long>(list->size()) : 0);
}

void WriteMailboxSeqNo(CTemplatePage& page, const CString&, CPageOutput& output) {
  // A 1-based position: repeat index 0 writes 1.
  output.WriteNumber(page.GetRepeatIndex() + 1);
}

void WriteMailboxTitle(CTemplatePage& page, const CString&, CPageOutput& output) {
  const CString* mailbox = ShownMailbox(page);
  if (!mailbox) return;
  CString title;
  if (CMailboxProfile* titles = page.GetMailboxProfile()) {
    FindMailboxTitle(*mailbox, title, titles->GetMailboxTitle());
  } else {
    GetStandardMailboxTitle(*mailbox, title);
  }
  page.WriteOutsideText(output, title);
}

void WriteMailboxName(CTemplatePage& page, const CString&, CPageOutput& output) {
  if (page.GetRepeatIndex() >= 0) {
    if (const CString* name = page.GetMailboxListName(page.GetRepeatIndex())) {
      page.WriteOutsideText(output, *name);
    }
    return;
  }
  // Unlike the title, an empty current mailbox is still written, as an empty text.
  page.WriteOutsideText(output, page.GetMailbox());
}
