// CFolderNames: the names in one folder, read once, for a walk that creates
// many files there and must know for each whether a name equal to it but
// for letter case is present, without reading the folder every time. It
// knows what the folder held when read and the names added since.
#pragma once
#include <string>
#include <unordered_set>

class CFolderNames {
 public:
  // folder is a path of the file layer; false when it cannot be read.
  bool Read(const char* folder);
  // name (CP932) is in the folder ignoring ASCII case.
  bool Contains(const char* name) const;
  void Add(const char* name);

 private:
  std::unordered_set<std::string> m_names;  // UTF-8, ASCII letters lowered
};
