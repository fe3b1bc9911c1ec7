#include "web/page_output.h"

#include <cstdio>
#include <cstring>

void CPageOutput::Write(const char* text) {
  if (text) Write(text, std::strlen(text));
}

void CPageOutput::WriteNumber(long long value) {
  char digits[24];
  int n = std::snprintf(digits, sizeof digits, "%lld", value);
  Write(digits, size_t(n));
}
