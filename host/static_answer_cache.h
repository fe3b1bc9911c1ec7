// Answers for the small files of the installation (page files, images),
// made once and queued again while the file keeps its version: a request for
// one then costs a status call instead of opening, reading and closing the
// file and building its answer. The answer kept is for the very file that
// was opened below the installation (no link, no step out of it); a later
// request is served from it only when the name still leads to a regular file
// of the same device, inode, size and time stamps, which is that file,
// unchanged.
#pragma once
#include <microhttpd.h>

#include <cstdint>
#include <memory>
#include <string>

#include "host/http_response.h"
#include "platform/file_content_cache.h"
#include "platform/file_version.h"

// One answer, shared by the connections that queue it (the library counts
// them).
class StaticAnswer {
 public:
  StaticAnswer(ResponsePtr response, uint64_t size)
      : m_response(std::move(response)), m_size(size) {}
  MHD_Response* Response() const { return m_response.get(); }
  uint64_t Size() const { return m_size; }

 private:
  ResponsePtr m_response;
  uint64_t m_size;
};

class StaticAnswerCache {
 public:
  // Files up to this size are kept, as many as kFiles: at most 16 MB.
  static constexpr uint64_t kLargestFile = 64 * 1024;
  static constexpr size_t kFiles = 256;

  StaticAnswerCache() : m_kept(kFiles) {}

  // The answer kept for the file at relative (below the open folder
  // folderFd) while the file has the version it was made from; else null.
  std::shared_ptr<const StaticAnswer> Find(int folderFd, const std::string& relative);
  // Keeps the answer made from that version of the file at relative.
  void Store(const std::string& relative, const FileVersion& version,
             std::shared_ptr<const StaticAnswer> answer);

 private:
  CFileContentCache<StaticAnswer> m_kept;
};
