#include "send/recipient_expansion.h"

#include "base/text_utils.h"
#include "platform/collections.h"
#include "send/recipient_lookup.h"

namespace {

void AppendEntry(CString& list, const CString& entry) {
  if (!list.IsEmpty()) list += ",";
  list += entry;
}

void RemoveEnclosingQuotes(CString& text) {
  int length = text.GetLength();
  if (length >= 2 && text[0] == '"' && text[length - 1] == '"') text = text.Mid(1, length - 2);
}

}  // namespace

bool ExpandRecipients(CRecipientLookup& lookup, CString& text) {
  CStringList entries;
  SplitQuotedToList(text, entries, ',', true);
  CString expanded, unresolved;
  bool found = true;
  for (const CString& entry : entries) {
    if (entry[0] != '"') {
      AppendEntry(expanded, entry);
      continue;
    }
    CString expansion;
    if (lookup.ExpandRecipient(entry, expansion)) {
      RemoveEnclosingQuotes(expansion);
      AppendEntry(expanded, expansion);
    } else {
      AppendEntry(unresolved, entry);
      found = false;
    }
  }
  text = found ? expanded : unresolved;
  return found;
}
