/*
 * Splits a request's file name into the three parts of CacheFileName. fsys::SplitPath cuts the
 * name into components, and confined::AppendNormalised works out "." and ".." among them. The
 * helpers below join the components with '\' and cut the extension off the last one.
 */
#include "receive/cache_file_name.h"

#include <string>
#include <vector>

#include "platform/confined_path.h"
#include "platform/file_system.h"

namespace {

// Joins the first count parts; a count of 0 gives "", which is the folder of a file at the top.
CString JoinComponents(const std::vector<std::string>& parts, size_t count) {
  CString text;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) text += '\\';
    text += parts[i].c_str();
  }
  return text;
}

// The name without its extension (the text from the last '.' on), unless
// that would leave nothing.
CString StripExtension(const std::string& fileName) {
  size_t dot = fileName.rfind('.');
  // When the only dot comes first, as in ".profile", the name stays whole.
  if (dot == std::string::npos || dot == 0) return CString(fileName);
  return CString(fileName.substr(0, dot));
}

}  // namespace

bool SplitCacheFileName(const char* fileName, CacheFileName& name) {
  // Cleared first, so a false return leaves every field empty.
  name = CacheFileName();
  bool absolute = false;
  confined::Components parts;
  if (!confined::AppendNormalised(fsys::SplitPath(fileName ? fileName : "", &absolute), parts) ||
      parts.empty()) {
    return false;
  }
  name.strRelative = JoinComponents(parts, parts.size());
  // parts.size() - 1 cannot wrap, because an empty list was rejected above.
  name.strFolder = JoinComponents(parts, parts.size() - 1);
  name.strBaseName = StripExtension(parts.back());
  return true;
}
