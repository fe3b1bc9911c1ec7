/*
 * Builds the HTML links to decoded files in the cache and writes those files. A URL is escaped for
 * a link and then for HTML. A new file goes through a replacement file that is committed only when
 * the write is complete.
 */
#include "mail/mime/cache_file_link.h"

#include "base/directory_tree.h"
#include "base/file_utils.h"
#include "base/text_utils.h"
#include "mail/mime/html_escape_filters.h"
#include "platform/replacement_file.h"

std::string MakeFileLinkUrl(const CString& url) {
  CString escaped(url);
  EscapeLinkUrl(escaped);
  std::string out;
  CHtmlEscapeFilter::Escape(escaped.c_str(), out);
  return out;
}

std::string MakeFileLink(const CString& url, const CString& name) {
  std::string link = "<A href=\"" + MakeFileLinkUrl(url) + "\" target=\"_new\">";
  CHtmlEscapeFilter::Escape(name.c_str(), link);
  link += "</A>";
  return link;
}

bool MakeCacheFolder(const CString& folder) {
  return IsDirectory(folder) || CreateDirectoryTree(folder, fsys::Visibility::kServed);
}

bool WriteNewCacheFile(const CString& path, const void* bytes, size_t length) {
  // An existing file is kept as it is, and that counts as success.
  if (FileExists(path)) return true;
  CReplacementFile file;
  if (!file.Open(path, fsys::Visibility::kServed)) return false;
  file.GetStream().write(static_cast<const char*>(bytes), std::streamsize(length));
  return file.Commit();
}
