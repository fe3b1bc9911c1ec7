/*
 * Supports the composition tests with python3 as an outside reader of composed messages.
 * ReadWithPython writes a script made of kScriptHead, one line per expression and kScriptTail,
 * together with the message, into a fresh TempFolder. It runs the script through a pipe and splits
 * the output at NUL bytes. RunPython runs a whole script the same way. Sjis and SplitCrLf prepare
 * inputs and cut outputs.
 */
#include "tests/mail/mime/compose_test_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "platform/cp932.h"
#include "tests/support/temp_folder.h"

namespace composetest {

namespace {

// The script parses the file named by argv[1] as m and opens the list of values.
const char kScriptHead[] =
    "import sys, email, email.policy\n"
    "m = email.message_from_bytes(open(sys.argv[1], 'rb').read(), policy=email.policy.default)\n"
    "values = [\n";
// Each value is written as UTF-8, with a NUL between two values.
const char kScriptTail[] =
    "]\n"
    "sys.stdout.buffer.write('\\0'.join(str(v) for v in values).encode('utf-8'))\n";

// A popen failure answers empty output with no expectation raised. A non-zero exit fails the test
// but still returns what was read.
std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  return output;
}

}  // namespace

CString Sjis(const std::string& utf8) {
  return CString(cp932::FromUtf8(utf8));
}

std::vector<std::string> ReadWithPython(const std::string& message,
                                        const std::vector<std::string>& expressions) {
  TempFolder folder;
  std::string script = kScriptHead;
  for (const std::string& e : expressions) script += "  " + e + ",\n";
  script += kScriptTail;
  WriteFileBytes(folder.Join("read.py"), script);
  WriteFileBytes(folder.Join("message.eml"), message);
  std::string output =
      RunCommand("/usr/bin/python3 " + folder.Join("read.py") + " " + folder.Join("message.eml"));
  std::vector<std::string> values;
  size_t start = 0;
  // The piece after the last NUL is always pushed, so an empty output answers one empty string.
  for (size_t end; (end = output.find('\0', start)) != std::string::npos; start = end + 1)
    values.push_back(output.substr(start, end - start));
  values.push_back(output.substr(start));
  return values;
}

std::string RunPython(const std::string& script) {
  TempFolder folder;
  WriteFileBytes(folder.Join("run.py"), script);
  return RunCommand("/usr/bin/python3 " + folder.Join("run.py"));
}

std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Text after the last CR LF is dropped: "a\r\nb" gives {"a"}.
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

}  // namespace composetest
