/*
 * Builds CFolderLocation values, keeping the disk path and its URL path in step and turning
 * separators between the two forms.
 */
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

// The URL is derived from the path alone.
CFolderLocation::CFolderLocation(const CString& path)
    : m_path(path), m_url(ReplaceSeparator(path, '\\', '/')) {}

// Only the path side gets name with its '/' turned into '\'; the URL side takes name unchanged.
CFolderLocation CFolderLocation::Join(const CFolderLocation& location, const CString& name) {
  return CFolderLocation(JoinPath(location.m_path, ReplaceSeparator(name, '/', '\\')),
                         JoinUrlPath(location.m_url, name));
}

// Each side is joined on its own, so relative's URL is used as given and not derived from its
// path.
CFolderLocation CFolderLocation::Append(const CFolderLocation& location,
                                        const CFolderLocation& relative) {
  return CFolderLocation(JoinPath(location.m_path, relative.m_path),
                         JoinUrlPath(location.m_url, relative.m_url));
}
