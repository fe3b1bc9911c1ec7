#include "base/profile_choices.h"

#include "platform/cstring.h"

namespace {

struct Choice {
  const char* text;
  int value;
};

const Choice kLogLevels[] = {
    {"NONE", LOGLEVEL_NONE},
    {"NORMAL", LOGLEVEL_NORMAL},
    {"DETAIL", LOGLEVEL_DETAIL},
    {"DEBUG", LOGLEVEL_DEBUG},
};

// The Japanese texts are Shift_JIS byte escapes: no tool may take a trail
// byte for a backslash or fold it as a letter.
const Choice kPriorities[] = {
    {"0", 0},
    {"1", 1},
    {"2", 2},
    {"3", 3},
    {"4", 4},
    {"5", 5},
    {"NONE", 0},
    {"HIGH", 1},
    {"NORMAL", 3},
    {"LOW", 5},
    {"\x82\xc8\x82\xb5", 0},  // なし
    {"\x8d\x82\x82\xa2", 1},  // 高い
    {"\x95\x81\x92\xca", 3},  // 普通
    {"\x92\xe1\x82\xa2", 5},  // 低い
};

template <size_t N>
void Lookup(const Choice (&table)[N], const char* text, int& value) {
  CString given(text);
  for (const Choice& choice : table) {
    if (given.CompareNoCase(choice.text) == 0) {
      value = choice.value;
      return;
    }
  }
}

}  // namespace

void LookupLogLevel(const char* text, int& value) {
  Lookup(kLogLevels, text, value);
}

void LookupPriority(const char* text, int& value) {
  Lookup(kPriorities, text, value);
}

int LookupChoiceNumber(const char* text, const char* const* choices, int count, int unknown) {
  CString given(text);
  for (int n = 0; n < count; ++n) {
    if (given.CompareNoCase(choices[n]) == 0) return n;
  }
  return unknown;
}
