// The fixed texts of the settings that hold a choice, and their numbers.
// Texts match ignoring ASCII letter case; double-byte characters match as
// they are.
#pragma once
#include "platform/types.h"

// Log levels of LoggingLevel.
constexpr int LOGLEVEL_NONE = 0;
constexpr int LOGLEVEL_DEBUG = 1;
constexpr int LOGLEVEL_DETAIL = 2;
constexpr int LOGLEVEL_NORMAL = 3;

// Sets value to the number of a LoggingLevel text ("NONE", "NORMAL",
// "DETAIL", "DEBUG"); an unknown text leaves value as it is.
void LookupLogLevel(const char* text, int& value);
// Sets value to the number of a Priority text ("0" to "5", "NONE", "HIGH",
// "NORMAL", "LOW" and their Japanese forms); an unknown text leaves value.
void LookupPriority(const char* text, int& value);

// The position of text in a list of choices, or unknown when it is in none.
int LookupChoiceNumber(const char* text, const char* const* choices, int count, int unknown);
