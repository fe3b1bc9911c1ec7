// Files with no name, for bytes a request holds only while it runs (a large
// request body on its way to a module): the file is gone with its last
// descriptor, however the process ends, and nothing else can open it.
#pragma once
#include <cstddef>

#include "platform/file_descriptor.h"

// Opens a new unnamed file for reading and writing in the temporary folder
// ($TMPDIR, else /tmp); false when the folder cannot hold one.
bool OpenUnnamedFile(FileDescriptor* fd);

// A whole file mapped for reading; unmapped when it goes.
class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile() { Reset(); }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Maps the first size bytes of fd; false on failure (or size 0).
  bool Map(int fd, size_t size);
  void Reset();
  const unsigned char* Data() const { return m_data; }
  size_t Size() const { return m_size; }

 private:
  const unsigned char* m_data = nullptr;
  size_t m_size = 0;
};
