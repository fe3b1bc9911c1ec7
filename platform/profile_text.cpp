#include "platform/profile_text.h"

#include "platform/sjis.h"

namespace profile_text {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool SameName(const std::string& a, const std::string& b) {
  return sjis::CompareNoCase(a.data(), a.size(), b.data(), b.size()) == 0;
}

// The one spelling of all names SameName takes for one another.
std::string FoldName(const std::string& name) {
  std::string folded(name);
  bool trail = false;
  for (char& c : folded) {
    if (!trail) c = sjis::ToLowerAscii(c);
    trail = !trail && sjis::IsLeadByte(static_cast<unsigned char>(c));
  }
  return folded;
}

// A key of the index: no name holds a line break.
std::string IndexKey(const std::string& section, const std::string& key) {
  return FoldName(section) + '\n' + FoldName(key);
}

// A "[name]" line; ']' may be a trail byte, so the scan is double-byte aware.
bool ParseSection(const std::string& line, std::string& name) {
  std::string t = Trim(line);
  if (t.empty() || t[0] != '[') return false;
  size_t close = sjis::FindChar(t.data(), t.size(), ']', 1);
  if (close == sjis::npos) return false;
  name = Trim(t.substr(1, close - 1));
  return true;
}

// A "key=value" line; a line starting with ';' is a comment.
bool ParseKey(const std::string& line, std::string& key, std::string* value) {
  std::string t = Trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '[') return false;
  size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  key = Trim(t.substr(0, eq));
  if (value) *value = Trim(t.substr(eq + 1));
  return true;
}

std::string Unquote(const std::string& v) {
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

// Index of the header of the first section named name at or after start, or
// lines.size().
size_t FindSection(const Lines& lines, const std::string& name, size_t start = 0) {
  std::string found;
  for (size_t i = start; i < lines.size(); ++i) {
    if (ParseSection(lines[i], found) && SameName(found, name)) return i;
  }
  return lines.size();
}

// Index of the line after the section whose header is at header.
size_t SectionEnd(const Lines& lines, size_t header) {
  std::string found;
  for (size_t i = header + 1; i < lines.size(); ++i) {
    if (ParseSection(lines[i], found)) return i;
  }
  return lines.size();
}

bool IsKeyLine(const std::string& line, const std::string& key, std::string* value) {
  std::string found;
  return ParseKey(line, found, value) && SameName(found, key);
}

}  // namespace

Lines SplitLines(const std::string& text) {
  Lines lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    size_t end = lf == std::string::npos ? text.size() : lf;
    size_t cut = (lf != std::string::npos && end > start && text[end - 1] == '\r') ? end - 1 : end;
    lines.push_back(text.substr(start, cut - start));
    start = end + 1;
  }
  return lines;
}

std::string JoinLines(const Lines& lines) {
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

bool FindValue(const Lines& lines, const std::string& section, const std::string& key,
               std::string& value) {
  size_t header = FindSection(lines, section);
  if (header == lines.size()) return false;
  size_t end = SectionEnd(lines, header);
  for (size_t i = header + 1; i < end; ++i) {
    std::string raw;
    if (IsKeyLine(lines[i], key, &raw)) {
      value = Unquote(raw);
      return true;
    }
  }
  return false;
}

ValueIndex::ValueIndex(const Lines& lines) {
  std::unordered_map<std::string, bool> seen;  // sections met; a later one of a name is not read
  std::string section;
  bool reading = false;  // within the first section of its name
  for (const std::string& line : lines) {
    std::string name, raw;
    if (ParseSection(line, name)) {
      reading = seen.emplace(FoldName(name), true).second;
      section = name;
    } else if (reading && ParseKey(line, name, &raw)) {
      m_values.emplace(IndexKey(section, name), Unquote(raw));  // the first of a key stays
    }
  }
}

bool ValueIndex::Find(const std::string& section, const std::string& key,
                      std::string& value) const {
  auto found = m_values.find(IndexKey(section, key));
  if (found == m_values.end()) return false;
  value = found->second;
  return true;
}

bool SetValue(Lines& lines, const std::string& section, const std::string& key,
              const std::string& value) {
  std::string line = key + "=" + value;
  size_t header = FindSection(lines, section);
  if (header == lines.size()) {
    lines.push_back("[" + section + "]");
    lines.push_back(line);
    return true;
  }
  size_t end = SectionEnd(lines, header);
  // A new key goes after the section's last non-blank line, so the blank
  // lines that separate it from the next section stay where they are.
  size_t insertAt = header + 1;
  for (size_t i = header + 1; i < end; ++i) {
    if (IsKeyLine(lines[i], key, nullptr)) {
      if (lines[i] == line) return false;
      lines[i] = line;
      return true;
    }
    if (!Trim(lines[i]).empty()) insertAt = i + 1;
  }
  lines.insert(lines.begin() + long(insertAt), line);
  return true;
}

bool DeleteKey(Lines& lines, const std::string& section, const std::string& key) {
  size_t header = FindSection(lines, section);
  if (header == lines.size()) return false;
  size_t end = SectionEnd(lines, header);
  bool changed = false;
  for (size_t i = end; i-- > header + 1;) {
    if (IsKeyLine(lines[i], key, nullptr)) {
      lines.erase(lines.begin() + long(i));
      changed = true;
    }
  }
  return changed;
}

bool DeleteSection(Lines& lines, const std::string& section) {
  bool changed = false;
  for (size_t header = FindSection(lines, section); header < lines.size();
       header = FindSection(lines, section, header)) {
    lines.erase(lines.begin() + long(header), lines.begin() + long(SectionEnd(lines, header)));
    changed = true;
  }
  return changed;
}

}  // namespace profile_text
