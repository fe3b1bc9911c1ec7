// Decoded files in the user's cache and the links the page shows for them.
#pragma once
#include <cstddef>
#include <string>

#include "platform/cstring.h"

// The file's URL made fit for a link (EscapeLinkUrl), HTML-escaped.
std::string MakeFileLinkUrl(const CString& url);
// "<A href=\"%s\" target=\"_new\">%s</A>" with the URL (as MakeFileLinkUrl
// gives it) and the HTML-escaped name.
std::string MakeFileLink(const CString& url, const CString& name);
// Makes the folder of a decoded file when it is missing (served to the page).
bool MakeCacheFolder(const CString& folder);
// Writes the bytes as the file when no file of that name exists yet, under a
// temporary name first, so a reader never sees half a file.
bool WriteNewCacheFile(const CString& path, const void* bytes, size_t length);
