/*
 * Looks up kept answers by relative path and the file's current version, and stores answers only
 * for files up to kLargestFile.
 */
#include "host/static_answer_cache.h"

std::shared_ptr<const StaticAnswer> StaticAnswerCache::Find(int folderFd,
                                                            const std::string& relative) {
  FileVersion version;
  // A failed status call, for example when the file is gone, yields no answer.
  if (!GetVersionBelow(folderFd, relative.c_str(), version)) return nullptr;
  return m_kept.Find(relative, version);
}

void StaticAnswerCache::Store(const std::string& relative, const FileVersion& version,
                              std::shared_ptr<const StaticAnswer> answer) {
  // Larger files are never kept, which bounds the cache to kFiles times kLargestFile.
  if (static_cast<uint64_t>(version.size) > kLargestFile) return;
  m_kept.Store(relative, version, std::move(answer));
}
