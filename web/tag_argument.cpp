/*
 * Cuts the argument out of a tag's text.
 */
#include "web/tag_argument.h"

#include <cstring>

CString ExtractTagArgument(const char* tag) {
  if (!tag || !*tag) return CString();
  const char* close = std::strchr(tag, '>');
  const char* open = std::strchr(tag, '<');
  if (!close || !open || open < close) return CString();
  const char* start = close + 1;
  // Example: "Name-->/arg<!--" skips the '/' and yields "arg".
  if (*start == '/') ++start;
  if (start >= open) return CString();
  return CString(start, int(open - start));
}
