/*
 * Builds CPageOutput's NUL-ended text writes and decimal number writes on its counted Write.
 */
#include "web/page_output.h"

#include <charconv>
#include <cstring>

void CPageOutput::Write(const char* text) {
  if (text) Write(text, std::strlen(text));
}

void CPageOutput::WriteNumber(long long value) {
  char digits[24];
  // Any long long fits here, at most 20 characters with its sign. to_chars adds no NUL, so the
  // length comes from end.ptr.
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
  WriteNulFree(digits, size_t(end.ptr - digits));
}
