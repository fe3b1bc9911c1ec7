/*
 * Maps the saved sort setting to its place in a fixed name table; for example "date" gives 3, and
 * an empty or unknown setting gives 0.
 */
#include "receive/sort_type_number.h"

#include "base/user_profile.h"
#include "platform/sjis.h"

namespace {

const char* const kSortNames[] = {"NONE", "SUBJECT", "FROM", "DATE", "SIZE", "PRIORITY"};

}  // namespace

void GetSortTypeNumber(const CUserProfile& settings, int& number) {
  const CString text = settings.GetSortType();
  number = 0;
  for (int i = 0; i < int(sizeof kSortNames / sizeof kSortNames[0]); ++i) {
    const CString name(kSortNames[i]);
    if (sjis::CompareNoCase(text.c_str(), size_t(text.GetLength()), name.c_str(),
                            size_t(name.GetLength())) == 0) {
      number = i;
      return;
    }
  }
}
