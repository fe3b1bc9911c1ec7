/*
 * Makes a new file in a folder by trying up to 16 random names. Each name is created with openat
 * relative to the folder, which is opened as a directory, and the new descriptor is passed to the
 * caller's CFile. A name that already exists leads to the next try; any other error ends the
 * attempt.
 */
#include "platform/unique_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/confined_path.h"
#include "platform/cp932.h"
#include "platform/file_descriptor.h"
#include "platform/file_system.h"
#include "platform/sjis.h"

namespace {

constexpr int kNameTries = 16;
constexpr int kRandomBytes = 8;

bool RandomHex(std::string& out) {
  unsigned char value[kRandomBytes];
  // Eight random bytes give sixteen lowercase hex digits.
  if (getrandom(value, sizeof value, 0) != ssize_t(sizeof value)) return false;
  static const char kDigits[] = "0123456789abcdef";
  out.clear();
  for (unsigned char c : value) {
    out += kDigits[c >> 4];
    out += kDigits[c & 0x0F];
  }
  return true;
}

bool EndsWithSeparator(const CString& folder) {
  size_t length = size_t(folder.GetLength());
  if (length == 0) return false;
  char last = folder[int(length - 1)];
  // The boundary check keeps a 0x5C that is the trail byte of a double-byte character from
  // counting as a separator.
  return (last == '\\' || last == '/') && sjis::IsCharBoundary(folder.c_str(), length, length - 1);
}

}  // namespace

bool CreateUniqueFile(const char* folder, const char* prefix, const char* extension, CFile& file,
                      CString& path) {
  path.Empty();
  const std::string disk = confined::ResolveOnDisk(folder);
  if (disk.empty()) return false;
  FileDescriptor dir(open(disk.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() < 0) return false;
  for (int i = 0; i < kNameTries; ++i) {
    std::string random;
    if (!RandomHex(random)) return false;
    // The prefix and extension are the caller's own CP932 texts; the name on
    // disk is UTF-8 like every other.
    const CString name = CString(prefix) + random.c_str() + extension;
    int fd;
    // Retries only on EINTR, with the same name.
    do {
      fd = openat(dir.Get(), cp932::ToUtf8(name.str()).c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  fsys::FileMode(fsys::Visibility::kPrivate));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    FileDescriptor created(fd);
    file.Adopt(&created);
    // path is built from the caller's folder text, not from the resolved disk path.
    CString base(folder);
    path = EndsWithSeparator(base) ? base + name : base + "\\" + name;
    return true;
  }
  return false;
}
