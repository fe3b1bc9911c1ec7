#include "base/log_file_appender.h"

#include <sys/stat.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "base/file_utils.h"
#include "platform/file.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"

namespace {

// A writer that keeps finding the file replaced gives up after this many
// opens rather than chase a rotating file for ever.
constexpr int kMaxReopens = 16;

// True while the name still leads to the file that is open: a writer that
// rotated the log while this one waited for the lock has moved it away.
bool StillNamed(CFile& file, const char* path) {
  struct stat open {
  }, named{};
  if (fstat(file.GetHandle(), &open) != 0) return false;
  if (stat(fsys::ToDiskPath(path).c_str(), &named) != 0) return false;
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

int FindBackupNumber(const char* path, int backupCount) {
  for (int n = 0; n < backupCount; ++n) {
    if (!FileExists(MakeLogBackupPath(path, n))) return n;
  }
  return 0;
}

// Called with the lock held: nobody writes to the file while it moves.
bool MoveToBackup(const char* path, int backupCount) {
  return fsys::RenameReplacing(path, MakeLogBackupPath(path, FindBackupNumber(path, backupCount)));
}

// Called with the lock held. A line that does not fit whole (a full disk) is
// cut back out, so the log holds whole lines only.
bool AppendWholeLine(CFile& file, int64_t size, const char* bytes, int length) {
  if (file.Write(bytes, length)) return true;
  file.SetLength(size);
  return false;
}

}  // namespace

CString MakeLogBackupPath(const char* logPath, int number) {
  CString path(logPath);
  int dot = path.ReverseFind('.');
  int separator = path.ReverseFind('\\');
  if (path.ReverseFind('/') > separator) separator = path.ReverseFind('/');
  if (dot > separator) path = path.Left(dot);
  CString suffix;
  suffix.Format(".%03d", number);
  return path + suffix;
}

bool AppendLogFile(const LogFileOptions& options, const char* bytes, int length) {
  // Writers of one process queue here instead of meeting at the file lock,
  // where a collision would cost a whole second of retry; the file lock still
  // orders this process against the other ones.
  static std::mutex inProcess;
  std::lock_guard<std::mutex> queue(inProcess);
  int waited = 0;
  int reopens = 0;
  bool rotated = false;
  for (;;) {
    CFile file;
    if (!file.Open(options.path, CFile::kAppend)) return false;
    CFileLock lock;
    CFileLock::Result locked = lock.TryLock(file.GetHandle(), CFileLock::Mode::kExclusive);
    if (locked == CFileLock::Result::kFailed) return false;
    if (locked == CFileLock::Result::kBusy) {
      if (waited >= options.timeout) return false;
      file.Close();
      std::this_thread::sleep_for(std::chrono::seconds(1));
      ++waited;
      continue;
    }
    if (!StillNamed(file, options.path)) {
      if (++reopens > kMaxReopens) return false;
      continue;
    }
    int64_t size = file.Seek(0, CFile::kEnd);
    if (size < 0) return false;
    // One rotation per line: the line then goes into the new file whatever
    // other writers have put there meanwhile.
    if (!rotated && options.sizeLimit != 0 && uint64_t(size) >= options.sizeLimit) {
      if (!MoveToBackup(options.path, options.backupCount)) return false;
      rotated = true;
      continue;
    }
    return AppendWholeLine(file, size, bytes, length);
  }
}
