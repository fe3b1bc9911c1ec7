// CReplacementFile: writes a file under a temporary name in its folder and
// moves it into place only when everything was written, so a reader never
// sees half a file and a failed write leaves the old one. Every file the
// system rewrites or creates whole goes through it.
#pragma once
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "platform/file_descriptor.h"
#include "platform/file_system.h"

class CReplacementFile {
 public:
  enum class Placed { kPlaced, kExists, kFailed };

  CReplacementFile() = default;
  ~CReplacementFile();  // removes the temporary file unless committed
  CReplacementFile(const CReplacementFile&) = delete;
  CReplacementFile& operator=(const CReplacementFile&) = delete;

  // path is a path of the file layer (CP932, '\' separators); the file is
  // written through GetStream. last tells how its name is matched on disk.
  bool Open(const char* path, fsys::Visibility visibility,
            fsys::LastName last = fsys::LastName::kAnyCase);
  // diskPath names the target on disk; the file, of the given permission
  // bits, is written through GetDescriptor.
  bool OpenOnDisk(const std::string& diskPath, unsigned mode);

  // The stream writes through the temporary file's own descriptor.
  std::ostream& GetStream() { return m_stream; }
  int GetDescriptor() const { return m_fd.Get(); }
  // Forces what was written to the disk before it is placed.
  bool Sync();

  // Moves the file over the target; false when any write failed.
  bool Commit();
  // Places the file only where no target exists yet (kExists otherwise).
  Placed CommitNew();

 private:
  bool Create(const std::string& diskPath, unsigned mode);
  bool FinishWriting();
  bool CloseDescriptor();
  void Discard();

  std::string m_diskPath;
  std::string m_tempPath;
  FileDescriptor m_fd;
  std::unique_ptr<std::streambuf> m_buffer;  // while the stream writes
  std::ostream m_stream{nullptr};
};
