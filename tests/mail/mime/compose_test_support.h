// Helpers of the composition tests: Shift_JIS texts written as UTF-8
// literals, and python's email package as the reader of what was composed.
#pragma once
#include <string>
#include <vector>

#include "platform/cstring.h"

namespace composetest {

// The Shift_JIS form of a UTF-8 text.
CString Sjis(const std::string& utf8);

// Parses the message with /usr/bin/python3 (email.message_from_bytes with the
// default policy, as m) and answers str() of each python expression, in order.
std::vector<std::string> ReadWithPython(const std::string& message,
                                        const std::vector<std::string>& expressions);

// What /usr/bin/python3 writes to its standard output for the script.
std::string RunPython(const std::string& script);

// The lines of a CR LF text, without their ends (nothing after the last one).
std::vector<std::string> SplitCrLf(const std::string& text);

}  // namespace composetest
