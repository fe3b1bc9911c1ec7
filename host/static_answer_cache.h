// The bytes of the small files of the installation (page files, images),
// read once and sent again while the file keeps its version: a request for
// one then costs a status call instead of opening, reading and closing the
// file. The bytes kept are those of the very file that was opened below the
// installation (no link, no step out of it); a later request is served from
// them only when the name still leads to a regular file of the same device,
// inode, size and time stamps, which is that file, unchanged.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_content_cache.h"
#include "platform/file_version.h"

class StaticAnswerCache {
 public:
  // Files up to this size are kept, as many as kFiles: at most 16 MB.
  static constexpr uint64_t kLargestFile = 64 * 1024;
  static constexpr size_t kFiles = 256;

  StaticAnswerCache() : m_kept(kFiles) {}

  // The bytes kept for the file at relative (below the open folder
  // folderFd) while the file has the version they were read from; else null.
  std::shared_ptr<const std::string> Find(int folderFd, const std::string& relative);
  // Keeps the bytes read from that version of the file at relative.
  void Store(const std::string& relative, const FileVersion& version,
             std::shared_ptr<const std::string> bytes);

 private:
  CFileContentCache<std::string> m_kept;
};
