// libFuzzer target for ini files: any bytes as a profile file in a private
// temporary folder, read for sections and keys the input itself names and
// for fixed ones, then edited in place (set, delete a key, delete a section).
#include <cstddef>
#include <cstdint>
#include <string>

#include "bench/fuzz/fuzz_support.h"
#include "platform/profile.h"
#include "platform/profile_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const profile_text::Lines lines = profile_text::SplitLines(text);
  // A section and a key the file may hold: the first "[name]" and the first
  // "key=" after it.
  std::string section = "Settings", key = "Key";
  for (const std::string& line : lines) {
    const size_t close = line.find(']');
    if (!line.empty() && line[0] == '[' && close != std::string::npos) {
      section = line.substr(1, close - 1);
    } else if (line.find('=') != std::string::npos) {
      key = line.substr(0, line.find('='));
      break;
    }
  }
  std::string value;
  profile_text::FindValue(lines, section, key, value);
  profile_text::Lines edited = lines;
  profile_text::SetValue(edited, section, key, "new value");
  profile_text::DeleteKey(edited, "Settings", "Key");
  profile_text::DeleteSection(edited, section);
  profile_text::JoinLines(edited);

  const std::string path = fuzz::TempFolder() + "/profile.ini";
  fuzz::WriteFile(path, data, size);
  GetProfileString(path.c_str(), section.c_str(), key.c_str(), "", 7);
  CString found;
  FindProfileString(path.c_str(), "Settings", "Key", found);
  WriteProfileString(path.c_str(), section.c_str(), key.c_str(), "v\r\nw");
  WriteProfileString(path.c_str(), "Settings", nullptr, nullptr);
  return 0;
}
