#include "send/recipient_expansion.h"

#include "base/text_utils.h"
#include "platform/collections.h"
#include "platform/sjis.h"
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

// A book reference is an entry that is one quoted string and nothing else
// ("\"[Shared]friends:Taro\""); a quoted display name before an address
// ("\"Sales: Tokyo\" <sales@example.org>") makes the entry an address.
bool IsBookReference(const CString& entry) {
  const char* s = entry.c_str();
  const size_t n = size_t(entry.GetLength());
  if (n < 2 || s[0] != '"') return false;
  size_t i = 1;
  while (i < n && s[i] != '"') {
    if (s[i] == '\\' && i + 1 < n) ++i;
    i += sjis::CharLength(s, i, n);
  }
  return i == n - 1;
}

}  // namespace

bool ExpandRecipients(CRecipientLookup& lookup, CString& text) {
  CStringList entries;
  SplitQuotedToList(text, entries, ',', true);
  CString expanded, unresolved;
  bool found = true;
  for (const CString& entry : entries) {
    if (!IsBookReference(entry)) {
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
