// The request log's line pattern: placeholders between percent signs, and
// "%0" to "%9" for the ten extra values of an entry.
#pragma once
#include <functional>
#include <string>

#include "platform/cstring.h"

enum class LogField {
  kDate,            // %Date%
  kTime,            // %Time%
  kLoginUser,       // %LoginUser%
  kUserAgent,       // %UserAgent%
  kRemoteAddr,      // %RemoteAddr%
  kRemoteHost,      // %RemoteHost%
  kRequestCommand,  // %RequestCommand%
  kResult,          // %Result%
  kDescription,     // %Description%
};

constexpr int kLogExtraCount = 10;

// Appends value with its control bytes (and DEL) as blanks: text of outside
// origin put on a log line can never start a line of its own.
void AppendBlanked(std::string& out, const char* value);

// Gives the value of a field; asked only for the fields the pattern holds,
// once per occurrence.
using LogFieldSource = std::function<CString(LogField)>;

// Expands the pattern in one pass from the left. Inserted values are never
// searched for placeholders again, except that "%0" to "%9" inside the
// description take the extra values (a message text names its mailboxes so).
// "%d" with an empty extra value stays as it is. Control bytes of inserted
// values become blanks, so no value can start a line of its own.
CString ExpandLogPattern(const char* pattern, const LogFieldSource& field,
                         const CString (&extras)[kLogExtraCount]);
