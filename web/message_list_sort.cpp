#include "web/message_list_sort.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "mail/mime/mime_entity.h"
#include "mail/store/message_list.h"
#include "mail/store/saved_list_view.h"
#include "platform/sjis.h"
#include "web/message_texts.h"

namespace {

// One message with its key: a text key for subject and sender (held apart,
// so that the sort moves small entries), a number for the others.
struct SortEntry {
  CMimeEntity* message;
  const std::u16string* text;
  int64_t number;
  int sequence;
};

// Full-width Latin capitals of code page 932 and their small letters.
const uint16_t kWideCapitalA = 0x8260;
const uint16_t kWideCapitalZ = 0x8279;
const uint16_t kWideSmallA = 0x8281;

uint16_t FoldUnit(uint16_t unit) {
  if (unit >= 'A' && unit <= 'Z') return uint16_t(unit + ('a' - 'A'));
  if (unit >= kWideCapitalA && unit <= kWideCapitalZ) {
    return uint16_t(unit - kWideCapitalA + kWideSmallA);
  }
  return unit;
}

// The text as units that compare as they should: a double-byte character is
// one unit of its 16-bit value, a single byte its unsigned value, letters
// folded to small ones.
std::u16string MakeTextKey(const CString& text) {
  const char* s = text.c_str();
  const size_t len = size_t(text.GetLength());
  std::u16string key;
  key.reserve(len);
  for (size_t i = 0; i < len;) {
    uint16_t unit = static_cast<unsigned char>(s[i]);
    if (sjis::CharLength(s, i, len) == 2) {
      unit = uint16_t(unit << 8 | static_cast<unsigned char>(s[i + 1]));
      i += 2;
    } else {
      ++i;
    }
    key.push_back(char16_t(FoldUnit(unit)));
  }
  return key;
}

// A message without a date comes before every dated one, pre-1970 dates
// included.
int64_t DateKey(CMimeEntity& message) {
  const time_t* date = message.GetDate();
  return date ? int64_t(*date) : INT64_MIN;
}

void FillKey(SortEntry& entry, int sortType, std::u16string& text) {
  CMimeEntity& message = *entry.message;
  switch (sortType) {
    case kSortSubject:
      text = MakeTextKey(GetSubjectText(message));
      break;
    case kSortFrom:
      text = MakeTextKey(GetFromAddress(message));
      break;
    case kSortDate:
      entry.number = DateKey(message);
      break;
    case kSortSize:
      entry.number = int64_t(static_cast<uint32_t>(message.GetSize()));
      break;
    case kSortPriority:
      // Larger numbers (lower priority) come first.
      entry.number = -int64_t(message.GetPriority());
      break;
  }
}

bool IsTextSort(int sortType) {
  return sortType == kSortSubject || sortType == kSortFrom;
}

// a before b in the forward order; equal keys by sequence number.
bool KeyLess(const SortEntry& a, const SortEntry& b, bool textKey) {
  if (textKey) {
    int c = a.text->compare(*b.text);
    if (c != 0) return c < 0;
  } else if (a.number != b.number) {
    return a.number < b.number;
  }
  return a.sequence < b.sequence;
}

bool IsKnownSort(int sortType) {
  return sortType >= kSortSubject && sortType <= kSortPriority;
}

// The key the view holds itself: the size, and with row values the date and
// the priority; false for a key only a made row gives.
bool FillViewKey(SortEntry& entry, const CSavedListView& list, int i, int sortType) {
  switch (sortType) {
    case kSortSize:
      entry.number = int64_t(static_cast<uint32_t>(list.GetSize(i)));
      return true;
    case kSortDate:
      if (!list.HasRowValues()) return false;
      entry.number = list.GetDate(i) ? int64_t(*list.GetDate(i)) : INT64_MIN;
      return true;
    case kSortPriority:
      if (!list.HasRowValues()) return false;
      entry.number = -int64_t(list.GetPriority(i));
      return true;
  }
  return false;
}

void SortEntries(std::vector<SortEntry>& entries, int sortType, bool reverse) {
  const bool textKey = IsTextSort(sortType);
  std::sort(entries.begin(), entries.end(), [&](const SortEntry& a, const SortEntry& b) {
    return reverse ? KeyLess(b, a, textKey) : KeyLess(a, b, textKey);
  });
}

}  // namespace

std::unique_ptr<std::vector<CMimeEntity*>> SortMessageList(CMessageList* list, int sortType,
                                                           bool reverse) {
  auto sorted = std::make_unique<std::vector<CMimeEntity*>>();
  if (!list || list->GetCount() == 0) return sorted;
  const bool keyed = IsKnownSort(sortType);
  if (!keyed && !reverse) {
    for (int i = 0; i < list->GetCount(); ++i) sorted->push_back(list->GetAt(i));
    return sorted;
  }
  const size_t count = size_t(list->GetCount());
  std::vector<SortEntry> entries(count);
  std::vector<std::u16string> texts(count);
  for (size_t i = 0; i < count; ++i) {
    SortEntry& entry = entries[i];
    entry.message = list->GetAt(int(i));
    entry.text = &texts[i];
    entry.number = 0;
    entry.sequence = entry.message->GetSequenceNumber();
    if (keyed) FillKey(entry, sortType, texts[i]);
  }
  SortEntries(entries, sortType, reverse);
  sorted->reserve(entries.size());
  for (const SortEntry& entry : entries) sorted->push_back(entry.message);
  return sorted;
}

std::unique_ptr<std::vector<int>> SortSavedList(const CSavedListView& list, int sortType,
                                                bool reverse) {
  auto sorted = std::make_unique<std::vector<int>>();
  const int count = list.GetCount();
  const bool keyed = IsKnownSort(sortType);
  sorted->reserve(size_t(count));
  if (!keyed && !reverse) {
    for (int i = 0; i < count; ++i) sorted->push_back(i);
    return sorted;
  }
  std::vector<SortEntry> entries(static_cast<size_t>(count));
  std::vector<std::u16string> texts(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    SortEntry& entry = entries[size_t(i)];
    entry.message = nullptr;
    entry.text = &texts[size_t(i)];
    entry.number = 0;
    entry.sequence = i + 1;
    if (!keyed || FillViewKey(entry, list, i, sortType)) continue;
    // A key read from the header: the message is made for it alone.
    CMimeEntity message;
    if (list.Fill(i, message)) {
      entry.message = &message;
      FillKey(entry, sortType, texts[size_t(i)]);
    }
    entry.message = nullptr;
  }
  SortEntries(entries, sortType, reverse);
  for (const SortEntry& entry : entries) sorted->push_back(entry.sequence - 1);
  return sorted;
}
