/*
 * Finds where sanitizer output begins in a child's log, and collects the test's own sanitizer
 * option variables to pass on to children.
 */
#include "tests/support/sanitizer_report.h"

#include <cstdlib>

std::string SanitizerReport(const std::string& log) {
  // AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer openings.
  static const char* const kMarks[] = {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                                       "runtime error:", "ERROR: UndefinedBehaviorSanitizer"};
  size_t first = std::string::npos;
  for (const char* mark : kMarks) {
    const size_t at = log.find(mark);
    // npos is the largest size_t, so a missing mark never wins and the earliest mark found is
    // kept.
    if (at < first) first = at;
  }
  if (first == std::string::npos) return "";
  // The report starts at the beginning of the line that holds the mark, so any prefix on that line
  // is kept.
  const size_t lineStart = log.rfind('\n', first);
  return log.substr(lineStart == std::string::npos ? 0 : lineStart + 1);
}

std::vector<std::string> SanitizerEnvironment() {
  std::vector<std::string> entries;
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) entries.push_back(std::string(name) + "=" + value);
  }
  return entries;
}
