// The message cache: one file per parsed message, named by the message's key
// followed by ".mbc", holding the whole entity tree. Files are written under a
// temporary name and renamed into place; a key that cannot be a file name has
// no cache file.
#pragma once
#include "mail/mime/folder_location.h"
#include "platform/cstring.h"
#include "platform/file_system.h"

class CMimeEntity;

// Saves the message as folder\id.mbc below base, with its cache location set
// to folder\id (relative to base, so that it can be rendered against the
// user's cache folder). False when the id is refused or the file cannot be
// written whole. kAsGiven: the caller knows no file of that name in another
// letter case is there, so the folder need not be searched for one.
bool SaveMessageCache(CMimeEntity& entity, const CFolderLocation& base,
                      const CFolderLocation& folder, const char* id, int mode,
                      const char* cacheParam, fsys::LastName last = fsys::LastName::kAnyCase);
// Restores folder\id.mbc into a fresh entity. A file of an older version
// (256, 257) is rewritten in the current one, its attachments fixed anew and
// the files and pages made from its parts removed (they are made again). False when the id is
// refused, the file is missing, of another version, or ends early (the entity then holds a part of
// it and is to be discarded). An attachment's body lines stay in the file, which the entity keeps
// open and reads them from when they are first needed (kAttachmentLinesInFile); a caller keeping
// many entities at once reads every line at once instead (kAllLines), so as not to hold a file open
// for each.
enum class CacheLines { kAttachmentLinesInFile, kAllLines };
bool LoadMessageCache(CMimeEntity& entity, const char* folderPath, const char* id,
                      CacheLines lines = CacheLines::kAttachmentLinesInFile);
// The same with nothing written, for a reader beside others: a file of an
// older version is refused, for renewing it removes files they may be
// reading.
bool LoadMessageCacheToRead(CMimeEntity& entity, const char* folderPath, const char* id);

// Removes the message's parts folder and its .mbc file from folderPath, only
// when folderPath lies inside guardFolder (the user's cache or store folder).
void DeleteMessageCache(const char* folderPath, const char* id, const char* guardFolder);
// Removes the folder with everything in it, only when it lies inside guardFolder.
bool RemoveCacheFolder(const char* path, const char* guardFolder);
// folder\id.mbc; false, with out empty, for a refused id.
bool MakeMessageCachePath(const char* folderPath, const char* id, CString& out);
// id.mbc, the name of that file in its folder (the id unchecked).
CString MessageCacheFileName(const char* id);
