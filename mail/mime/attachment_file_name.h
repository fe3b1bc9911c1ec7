// The one gate through which a name taken from mail (a filename or name
// parameter, a description) becomes the file name of a decoded part.
#pragma once
#include "platform/cstring.h"

// The plain file name for a decoded (Shift_JIS) name: the text after its last
// '\', '/' or ':' (outside double-byte characters), control bytes turned into
// '_', shortened to fit a file name on disk, and given the form the server
// serves from the cache (ServedCacheFileName: "x.mbc" -> "x.mbc_",
// ".htaccess" -> "_htaccess"). Empty when nothing usable is left (an empty
// name, or one of dots only such as "..").
CString MakeAttachmentFileName(const CString& name);
