// What a sanitizer build of a program the tests start wrote about faults it
// found: the tests fail on it even when the program's exit code is not checked.
#pragma once
#include <string>
#include <vector>

// The part of log from the first sanitizer report on ("" when there is none).
std::string SanitizerReport(const std::string& log);

// The sanitizer settings of the test's own environment ("NAME=value"), to hand
// on to a child started with an environment of its own.
std::vector<std::string> SanitizerEnvironment();
