// CFile: the owner of one open file. Paths go through the file layer (CP932,
// '\' separators, letter case resolved); the descriptor is closed by the
// destructor. Reads and writes retry after signals.
#pragma once
#include <cstdint>
#include <string>

#include "platform/file_descriptor.h"
#include "platform/file_system.h"
#include "platform/file_version.h"
#include "platform/types.h"

class CFile {
 public:
  enum OpenMode {
    kRead,          // existing file, reading
    kReadWrite,     // existing file, reading and writing
    kOpenOrCreate,  // reading and writing, created when missing, kept when present
    kWrite,         // writing, created when missing, emptied when present
    kAppend,        // writing at the end, created when missing
    kCreateNew,     // writing, fails when the file exists
  };
  enum SeekOrigin { kBegin, kCurrent, kEnd };

  CFile() = default;
  virtual ~CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // Created files get mode 0600, or 0644 when served.
  virtual bool Open(const char* path, OpenMode mode,
                    fsys::Visibility visibility = fsys::Visibility::kPrivate);
  virtual void Close();
  bool IsOpen() const { return m_fd >= 0; }
  int GetHandle() const { return m_fd; }
  // Takes over the descriptor file holds (one the confined open gave),
  // closing the one held before; with the version the opener found.
  void Adopt(FileDescriptor* file);
  void Adopt(FileDescriptor* file, const FileVersion& version);
  // The version of the open regular file (file_version.h): for one opened
  // to read or adopted with its version, as found when it was opened.
  bool GetVersion(FileVersion& version) const;

  // Bytes read (0 at the end of the file), or -1 on failure.
  virtual int Read(void* buffer, int count);
  // Writes every byte; false when any could not be written.
  virtual bool Write(const void* data, int count);
  // The new position, or -1 on failure.
  virtual int64_t Seek(int64_t offset, SeekOrigin origin);
  bool SeekToBegin() { return Seek(0, kBegin) == 0; }
  int64_t GetPosition() { return Seek(0, kCurrent); }
  // The file's size, or -1 on failure.
  int64_t GetLength() const;
  // Cuts the file to (or extends it with zeros to) length bytes.
  bool SetLength(int64_t length);
  // Forces written data to the disk.
  bool Flush();

 private:
  static int OpenOnDisk(const std::string& disk, OpenMode mode, fsys::Visibility visibility);

  int m_fd = -1;
  FileVersion m_openVersion;
  bool m_bVersionKept = false;
};

// Appends the whole file at path (through the file layer) to out; false when
// it cannot be opened or read.
bool ReadWholeFile(const char* path, std::string& out);
