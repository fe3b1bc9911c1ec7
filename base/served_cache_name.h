// Which file names of a user's cache the web server hands out. The cache also
// holds what only the modules read: message caches (*.mbc), download files
// (*.dwn), indexes ($_*$.dat), and no hidden file is served. The server's
// static rules and the gate that names decoded attachments both ask here, so
// an attachment is never written under a name its link cannot open.
#pragma once
#include <string>

// True when a cache file of that name is served (letter case ignored).
bool IsServedCacheFileName(const std::string& name);

// A non-empty name in a form that is served, the extension kept visible: a
// leading '.', or the '$' opening an index-like "$_...$.dat", becomes '_',
// and a refused extension gets '_' after it (".htaccess" -> "_htaccess",
// "$_mail_$.dat" -> "__mail_$.dat", "x.mbc" -> "x.mbc_"). Served names and
// "" come back unchanged. The bytes compared are ASCII, which neither a
// Shift_JIS trail byte nor UTF-8 can imitate here, so the name may be in
// either.
std::string ServedCacheFileName(const std::string& name);
