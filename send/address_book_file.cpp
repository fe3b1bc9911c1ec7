// Reading a book from its file: the file must be a regular file inside the
// book's folder, and no larger than any book a person keeps.
#include <sys/stat.h>

#include <vector>

#include "base/path_utils.h"
#include "platform/confined_path.h"
#include "platform/descriptor_io.h"
#include "platform/file_descriptor.h"
#include "send/address_book.h"

namespace {

// Books are typed by people; a few thousand entries take well under 1 MiB.
constexpr int64_t kMaxBookBytes = 8 << 20;

// The title of a file path: its name without folder and extension.
CString FileTitle(const char* path) {
  CString name = GetFileNamePart(path);
  int dot = name.ReverseFind('.');
  return dot > 0 ? name.Left(dot) : name;
}

bool ReadBookFile(const char* path, const char* folder, std::vector<uint8_t>& bytes,
                  BookLoad& problem) {
  problem = BookLoad::kMissing;
  FileDescriptor file;
  if (!OpenFileInside(path, folder, &file)) return false;
  struct stat status;
  if (fstat(file.Get(), &status) != 0) return false;
  problem = BookLoad::kTooLarge;
  if (status.st_size > kMaxBookBytes) return false;
  bytes.resize(size_t(status.st_size));
  ssize_t read = fdio::ReadFull(file.Get(), bytes.data(), bytes.size());
  problem = BookLoad::kTruncated;
  if (read < 0) return false;
  bytes.resize(size_t(read));
  return true;
}

}  // namespace

BookLoad CAddressBook2::Load(const char* path, const char* folder) {
  std::vector<uint8_t> bytes;
  BookLoad problem;
  if (!ReadBookFile(path, folder, bytes, problem)) {
    Clear();
    return problem;
  }
  BookLoad result = LoadBytes(bytes.data(), bytes.size());
  if (result == BookLoad::kOpened && m_strDisplayName.IsEmpty()) {
    m_strDisplayName = FileTitle(path);
  }
  return result;
}
