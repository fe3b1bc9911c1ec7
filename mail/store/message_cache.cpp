#include "mail/store/message_cache.h"

#include "base/directory_tree.h"
#include "base/file_utils.h"
#include "base/path_utils.h"
#include "mail/mime/mime_entity.h"
#include "mail/store/cache_reader.h"
#include "mail/store/cache_record.h"
#include "mail/store/cache_writer.h"
#include "mail/store/mailbox_name.h"
#include "platform/confined_path.h"
#include "platform/file.h"
#include "platform/replacement_file.h"

namespace {

const char kCacheExtension[] = ".mbc";

bool WriteCacheFile(const CMimeEntity& entity, const char* path, int mode, const char* cacheParam,
                    fsys::LastName last = fsys::LastName::kAnyCase) {
  CReplacementFile file;
  if (!file.Open(path, fsys::Visibility::kPrivate, last)) return false;
  std::unique_ptr<CCacheWriter> writer = StartCacheFile(file.GetStream(), mode, cacheParam);
  WriteCacheRecord(entity, *writer);
  return file.Commit();
}

}  // namespace

bool MakeMessageCachePath(const char* folderPath, const char* id, CString& out) {
  out.Empty();
  if (!IsValidMessageKey(id)) return false;
  out = JoinPath(folderPath, MessageCacheFileName(id));
  return true;
}

CString MessageCacheFileName(const char* id) {
  return CString(id) + kCacheExtension;
}

bool SaveMessageCache(CMimeEntity& entity, const CFolderLocation& base,
                      const CFolderLocation& folder, const char* id, int mode,
                      const char* cacheParam, fsys::LastName last) {
  CString path;
  if (!MakeMessageCachePath(CFolderLocation::Append(base, folder).GetPath(), id, path)) {
    return false;
  }
  entity.SetCacheLocation(CFolderLocation::Join(folder, id));
  return WriteCacheFile(entity, path, mode, cacheParam, last);
}

bool LoadMessageCache(CMimeEntity& entity, const char* folderPath, const char* id,
                      CacheLines lines) {
  CString path;
  if (!MakeMessageCachePath(folderPath, id, path)) return false;
  // Shared with the attachments' lines that stay in it until first used.
  auto file = std::make_shared<CFile>();
  if (!file->Open(path, CFile::kRead)) return false;
  auto input = std::make_unique<CCacheInput>(*file);
  uint16_t version = 0, mode = 0;
  CString cacheParam;
  std::unique_ptr<CCacheReader> reader = OpenCacheFile(*input, version, mode, cacheParam);
  if (!reader) return false;
  if (version == CCacheReader::kVersion) {
    return ReadCacheRecordV257(entity, *reader, lines == CacheLines::kAllLines ? nullptr : file);
  }
  if (!ReadCacheRecordV256(entity, *reader)) return false;
  file->Close();
  // An old file becomes version 257 at once; when it cannot, it loads the same
  // way next time.
  WriteCacheFile(entity, path, mode, cacheParam);
  return true;
}

void DeleteMessageCache(const char* folderPath, const char* id, const char* guardFolder) {
  CString file;
  if (!MakeMessageCachePath(folderPath, id, file)) return;
  if (!IsPathInside(folderPath, guardFolder) && !IsSamePath(folderPath, guardFolder)) return;
  CString partsFolder = JoinPath(folderPath, id);
  if (IsDirectory(partsFolder) && IsPathInside(partsFolder, guardFolder)) {
    DeleteDirectoryTree(partsFolder);
  }
  if (FileExists(file) && IsPathInside(file, guardFolder)) fsys::RemoveFile(file);
}

bool RemoveCacheFolder(const char* path, const char* guardFolder) {
  if (!IsDirectory(path) || !IsPathInside(path, guardFolder)) return false;
  return DeleteDirectoryTree(path);
}
