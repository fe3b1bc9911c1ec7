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
#include "platform/file_content_cache.h"
#include "platform/file_version.h"
#include "platform/replacement_file.h"

namespace {

const char kCacheExtension[] = ".mbc";

bool WriteCacheFile(const CMimeEntity& entity, const char* path, int mode, const char* cacheParam,
                    fsys::LastName last = fsys::LastName::kAnyCase) {
  CReplacementFile file;
  if (!file.Open(path, fsys::Visibility::kPrivate, last)) return false;
  std::unique_ptr<CCacheWriter> writer =
      StartCacheFile(file.GetStream(), mode, cacheParam, CCacheReader::kMessageVersion);
  WriteCacheRecord(entity, *writer);
  return file.Commit();
}

// A message an older build cached: the parts it took for inline text that
// are attachments get their file names, and the files and pages it made from
// the parts (decoded attachments with the boundary's line break, text read
// as markup) go, to be made again when next shown.
void RenewOldMessage(CMimeEntity& entity, const char* folderPath, const char* id) {
  if (!entity.GetCacheLocation().GetPath().IsEmpty()) {
    entity.SetCacheLocation(entity.GetCacheLocation());
  }
  const CString partsFolder = JoinPath(folderPath, id);
  if (IsDirectory(partsFolder)) DeleteDirectoryTree(partsFolder);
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

namespace {

enum class OldVersion { kRenew, kRefuse };

// Where the attachment lines of the cache files read lately end, by path: a
// message shown again goes past them at once while its file is unchanged.
CFileContentCache<DeferredLineEnds>& KeptLineEnds() {
  static CFileContentCache<DeferredLineEnds> kept(256);
  return kept;
}

// A version-257 record with its attachments' lines left in the file.
bool ReadDeferringAttachments(CMimeEntity& entity, CCacheReader& reader,
                              const std::shared_ptr<CFile>& file, const std::string& path) {
  FileVersion version;
  const bool versioned = file->GetVersion(version);
  const std::shared_ptr<const DeferredLineEnds> known =
      versioned ? KeptLineEnds().Find(path, version) : nullptr;
  if (known) return ReadCacheRecordV257(entity, reader, file, known.get(), nullptr);
  auto learnt = std::make_shared<DeferredLineEnds>();
  if (!ReadCacheRecordV257(entity, reader, file, nullptr, learnt.get())) return false;
  if (versioned && !learnt->empty()) KeptLineEnds().Store(path, version, std::move(learnt));
  return true;
}

bool LoadCacheFile(CMimeEntity& entity, const char* folderPath, const char* id, CacheLines lines,
                   OldVersion old) {
  CString path;
  if (!MakeMessageCachePath(folderPath, id, path)) return false;
  // Shared with the attachments' lines that stay in it until first used.
  auto file = std::make_shared<CFile>();
  if (!file->Open(path, CFile::kRead)) return false;
  auto input = std::make_unique<CCacheInput>(*file);
  uint16_t version = 0, mode = 0;
  CString cacheParam;
  std::unique_ptr<CCacheReader> reader =
      OpenCacheFile(*input, version, mode, cacheParam, CCacheReader::kMessageVersion);
  if (!reader) return false;
  if (version == CCacheReader::kMessageVersion) {
    if (lines == CacheLines::kAllLines) return ReadCacheRecordV257(entity, *reader);
    return ReadDeferringAttachments(entity, *reader, file, path.str());
  }
  if (old == OldVersion::kRefuse) return false;
  // An older file is read whole, for it is written again at once.
  const bool read = version == CCacheReader::kVersion
                        ? ReadCacheRecordV257(entity, *reader, nullptr)
                        : ReadCacheRecordV256(entity, *reader);
  if (!read) return false;
  file->Close();
  RenewOldMessage(entity, folderPath, id);
  // When the file cannot be written it loads the same way next time.
  WriteCacheFile(entity, path, mode, cacheParam);
  return true;
}

}  // namespace

bool LoadMessageCache(CMimeEntity& entity, const char* folderPath, const char* id,
                      CacheLines lines) {
  return LoadCacheFile(entity, folderPath, id, lines, OldVersion::kRenew);
}

bool LoadMessageCacheToRead(CMimeEntity& entity, const char* folderPath, const char* id) {
  return LoadCacheFile(entity, folderPath, id, CacheLines::kAttachmentLinesInFile,
                       OldVersion::kRefuse);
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
  if (!IsDirectoryInside(path, guardFolder)) return false;
  return DeleteDirectoryTree(path);
}
