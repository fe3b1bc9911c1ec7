/*
 * Writes the message to a temporary file, runs a python script on it and parses its "name: value"
 * output lines into a map, undoing backslash escapes in each value. A failed start or a non-zero
 * exit gives an empty map. HexOf writes two lower-case hex digits per byte.
 */
#include "tests/support/mail_fields.h"

#include <cstdio>

#include "tests/support/temp_folder.h"

namespace {

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A lone trailing backslash is copied as it is; backslash-n becomes a line feed and
    // backslash-r a carriage return. A backslash before any other character, such as a second
    // backslash, yields that character.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return out;
}

}  // namespace

MailFields ReadMailFields(const std::string& message) {
  TempFolder folder;
  const std::string path = folder.Join("message.eml");
  WriteFileBytes(path, message);
  const std::string command =
      "/usr/bin/python3 " QN_TEST_SUPPORT_DIR "/mail_fields.py '" + path + "' 2>/dev/null";
  MailFields fields;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return fields;
  std::string output;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  if (pclose(pipe) != 0) return MailFields();
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(start, end - start);
    // Lines without ": " are skipped, and a repeated name keeps its last value.
    const size_t colon = line.find(": ");
    if (colon != std::string::npos)
      fields[line.substr(0, colon)] = Unescape(line.substr(colon + 2));
    start = end + 1;
  }
  return fields;
}

std::string HexOf(const std::string& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) out += {kHex[c >> 4], kHex[c & 15]};
  return out;
}
