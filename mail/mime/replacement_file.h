// CReplacementFile: writes a file under a temporary name in its folder and
// renames it into place only when everything was written, so a reader never
// sees half a file and a failed write leaves the old one.
#pragma once
#include <fstream>
#include <memory>
#include <string>

#include "platform/file_system.h"

class CReplacementFile {
 public:
  CReplacementFile() = default;
  ~CReplacementFile();  // removes the temporary file unless committed
  CReplacementFile(const CReplacementFile&) = delete;
  CReplacementFile& operator=(const CReplacementFile&) = delete;

  // path is a path of the file layer (CP932, '\' separators).
  bool Open(const char* path, fsys::Visibility visibility);
  std::ostream& GetStream() { return stream_; }
  // Closes the file and moves it over the target; false when any write failed.
  bool Commit();

 private:
  void Discard();

  std::string diskPath_;
  std::string tempPath_;
  fsys::Visibility visibility_ = fsys::Visibility::kPrivate;
  std::unique_ptr<char[]> buffer_;
  std::ofstream stream_;
};
