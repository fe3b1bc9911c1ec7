// File copy of the file layer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/descriptor_io.h"
#include "platform/file_descriptor.h"
#include "platform/file_system.h"
#include "platform/replacement_file.h"

namespace {

// The copy becomes the target: linked when it must not replace anything,
// renamed over the target otherwise.
bool Place(CReplacementFile& copy, bool failIfExists) {
  if (!failIfExists) return copy.Commit();
  return copy.CommitNew() == CReplacementFile::Placed::kPlaced;
}

}  // namespace

namespace fsys {

bool CopyFile(const char* from, const char* to, bool failIfExists, Visibility visibility) {
  std::string source = ToDiskPath(from);
  std::string target = ToDiskPath(to);
  if (source.empty() || target.empty() || source == target) return false;
  FileDescriptor in(open(source.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st;
  if (in.Get() < 0 || fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  CReplacementFile out;
  if (!out.OpenOnDisk(target, FileMode(visibility))) return false;
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  bool copied =
      fdio::CopyToEnd(in.Get(), out.GetDescriptor()) && futimens(out.GetDescriptor(), times) == 0;
  return copied && Place(out, failIfExists);
}

}  // namespace fsys
