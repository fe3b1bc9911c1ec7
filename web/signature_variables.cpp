#include "web/signature_variables.h"

#include <vector>

#include "base/path_utils.h"
#include "base/user_profile.h"
#include "web/page_output.h"
#include "web/template_page.h"

namespace {

// The entry numbers of the list that name a file: an empty entry signs
// nothing, so it is no choice.
std::vector<int> OfferedEntries(const CTemplatePage& page) {
  std::vector<int> entries;
  const CUserProfile* profile = page.GetUserProfile();
  if (!profile) return entries;
  int index = 0;
  for (const CString& entry : profile->GetSignature()) {
    if (!entry.IsEmpty()) entries.push_back(index);
    ++index;
  }
  return entries;
}

// The list entry of the block's current row, or -1 outside the block.
int CurrentEntry(const CTemplatePage& page) {
  const std::vector<int> entries = OfferedEntries(page);
  const int row = page.GetRepeatIndex();
  return row >= 0 && row < int(entries.size()) ? entries[size_t(row)] : -1;
}

}  // namespace

int CountSignatures(CTemplatePage& page) {
  return int(OfferedEntries(page).size());
}

void WriteSignatureIndex(CTemplatePage& page, const CString&, CPageOutput& output) {
  const int entry = CurrentEntry(page);
  if (entry >= 0) output.WriteNumber(entry);
}

void WriteSignatureName(CTemplatePage& page, const CString&, CPageOutput& output) {
  const int entry = CurrentEntry(page);
  if (entry < 0) return;
  int index = 0;
  for (const CString& name : page.GetUserProfile()->GetSignature()) {
    if (index++ == entry) page.WriteOutsideText(output, GetFileNamePart(name));
  }
}
