#include "platform/profile_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <mutex>
#include <unordered_map>

#include "platform/descriptor_io.h"
#include "platform/file_descriptor.h"

namespace {

// Files kept at most; past it the kept files are dropped and kept anew.
constexpr size_t kMaxKeptFiles = 4096;
// A file changed this recently may change again within its time stamps'
// granularity (a clock tick) and still look the same.
constexpr time_t kSettledSeconds = 1;

// What tells one version of a file from another: the status change time
// moves on every write and every touch, whatever the file's own time says.
struct FileVersion {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
};

bool operator==(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool operator==(const FileVersion& a, const FileVersion& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.modified == b.modified && a.changed == b.changed;
}

bool VersionOf(int fd, FileVersion& version) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  version = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  return true;
}

bool IsSettled(const FileVersion& version) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const timespec& changed = version.changed;
  return now.tv_sec - changed.tv_sec > kSettledSeconds ||
         (now.tv_sec - changed.tv_sec == kSettledSeconds && now.tv_nsec > changed.tv_nsec);
}

struct KeptFile {
  FileVersion version;
  std::shared_ptr<const profile_text::ValueIndex> values;
};

class KeptFiles {
 public:
  std::shared_ptr<const profile_text::ValueIndex> Find(const std::string& path,
                                                       const FileVersion& version) {
    std::lock_guard<std::mutex> hold(m_mutex);
    auto kept = m_files.find(path);
    if (kept == m_files.end() || !(kept->second.version == version)) return nullptr;
    return kept->second.values;
  }

  void Keep(const std::string& path, const FileVersion& version,
            const std::shared_ptr<const profile_text::ValueIndex>& values) {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_files.size() >= kMaxKeptFiles) m_files.clear();
    m_files[path] = KeptFile{version, values};
  }

 private:
  std::mutex m_mutex;
  std::unordered_map<std::string, KeptFile> m_files;
};

KeptFiles& TheKeptFiles() {
  static KeptFiles files;
  return files;
}

}  // namespace

std::shared_ptr<const profile_text::ValueIndex> ReadProfileValues(const std::string& diskPath) {
  FileDescriptor fd(open(diskPath.c_str(), O_RDONLY | O_CLOEXEC));
  FileVersion before;
  if (fd.Get() < 0 || !VersionOf(fd.Get(), before)) return nullptr;
  if (auto kept = TheKeptFiles().Find(diskPath, before)) return kept;
  std::string text;
  if (!fdio::ReadToEnd(fd.Get(), text)) return nullptr;
  auto values = std::make_shared<const profile_text::ValueIndex>(profile_text::SplitLines(text));
  // A file written while it was read is not kept in either version.
  FileVersion after;
  if (IsSettled(before) && VersionOf(fd.Get(), after) && after == before) {
    TheKeptFiles().Keep(diskPath, before, values);
  }
  return values;
}
