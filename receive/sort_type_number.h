// The user's saved message-list order as the number the page sorts by.
#pragma once

class CUserProfile;

// The setting SortType compared, ignoring ASCII case, with NONE, SUBJECT,
// FROM, DATE, SIZE and PRIORITY: its index there, 0 when it is none of them.
void GetSortTypeNumber(const CUserProfile& settings, int& number);
