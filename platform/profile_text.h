// The line model of an ini file, apart from any file handling: finding a
// section and a key, and editing the lines so that every line the edit does
// not concern stays as it was.
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

namespace profile_text {

using Lines = std::vector<std::string>;

// Cuts text into lines at LF, dropping a CR before each LF.
Lines SplitLines(const std::string& text);
// Joins lines, each ended by CR LF.
std::string JoinLines(const Lines& lines);

// The value of key in the first section named section; false when missing.
bool FindValue(const Lines& lines, const std::string& section, const std::string& key,
               std::string& value);

// The values of lines by section and key, found as FindValue finds them
// but without a scan of the lines per key.
class ValueIndex {
 public:
  explicit ValueIndex(const Lines& lines);
  bool Find(const std::string& section, const std::string& key, std::string& value) const;

 private:
  std::unordered_map<std::string, std::string> m_values;
};

// Edits; each returns whether the lines changed.
bool SetValue(Lines& lines, const std::string& section, const std::string& key,
              const std::string& value);
bool DeleteKey(Lines& lines, const std::string& section, const std::string& key);
bool DeleteSection(Lines& lines, const std::string& section);

}  // namespace profile_text
