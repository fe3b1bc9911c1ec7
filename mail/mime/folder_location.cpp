#include "mail/mime/folder_location.h"

#include "base/path_utils.h"

namespace {

// Separators are turned only at character boundaries: 0x5C is also a trail byte.
CString ReplaceSeparator(const CString& text, char from, char to) {
  CString result(text);
  result.Replace(from, to);
  return result;
}

}  // namespace

CFolderLocation::CFolderLocation(const CString& path)
    : path_(path), url_(ReplaceSeparator(path, '\\', '/')) {}

CFolderLocation CFolderLocation::Join(const CFolderLocation& location, const CString& name) {
  return CFolderLocation(JoinPath(location.path_, ReplaceSeparator(name, '/', '\\')),
                         JoinUrlPath(location.url_, name));
}

CFolderLocation CFolderLocation::Append(const CFolderLocation& location,
                                        const CFolderLocation& relative) {
  return CFolderLocation(JoinPath(location.path_, relative.path_),
                         JoinUrlPath(location.url_, relative.url_));
}
