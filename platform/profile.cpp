#include "platform/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/descriptor_io.h"
#include "platform/file_content_cache.h"
#include "platform/file_descriptor.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "platform/file_version.h"
#include "platform/profile_text.h"
#include "platform/replacement_file.h"
#include "platform/sjis.h"

namespace {

enum class ReadResult { kRead, kMissing, kFailed };

// A CP932 path as the file system names it (separators, letter case, UTF-8).
std::string DiskPath(const char* path) {
  return fsys::ToDiskPath(path);
}

ReadResult ReadWholeFile(const std::string& diskPath, std::string& text, mode_t* mode) {
  FileDescriptor fd(open(diskPath.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) return errno == ENOENT ? ReadResult::kMissing : ReadResult::kFailed;
  struct stat st;
  if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return ReadResult::kFailed;
  if (mode) *mode = st.st_mode & 07777;
  return fdio::ReadToEnd(fd.Get(), text) ? ReadResult::kRead : ReadResult::kFailed;
}

// Writes text to a temporary file beside the target and renames it into place,
// so that a reader never sees a half-written file.
bool ReplaceFile(const std::string& diskPath, const std::string& text, mode_t mode) {
  CReplacementFile file;
  return file.OpenOnDisk(diskPath, mode) &&
         fdio::WriteAll(file.GetDescriptor(), text.data(), text.size()) && file.Commit();
}

bool ValidSection(const std::string& s) {
  return !s.empty() && s.find_first_of("\r\n") == std::string::npos &&
         sjis::FindChar(s.data(), s.size(), ']') == sjis::npos;
}

bool ValidKey(const std::string& k) {
  return !k.empty() && k.find_first_of("=\r\n") == std::string::npos && k[0] != '[' && k[0] != ';';
}

std::string OneLine(const char* value) {
  std::string v(value);
  for (char& c : v) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return v;
}

CString CutValue(const std::string& value, size_t maxLen) {
  if (value.size() <= maxLen) return CString(value);
  size_t n = maxLen;
  if (!sjis::IsCharBoundary(value.data(), value.size(), n)) --n;
  return CString(value.substr(0, n));
}

// One key's edit; a null key deletes the section, a null value the key.
bool EditLines(profile_text::Lines& lines, const char* section, const char* key,
               const char* value) {
  if (!key) return profile_text::DeleteSection(lines, section);
  if (!value) return profile_text::DeleteKey(lines, section, key);
  return profile_text::SetValue(lines, section, key, OneLine(value));
}

// The read-modify-write of one file under its lock; edit changes the lines
// and tells whether they changed.
template <typename Edit>
bool RewriteProfile(const char* path, Edit edit) {
  std::string diskPath = DiskPath(path);
  // Held on "<file>.lock" for the whole read-modify-write.
  CLockFile lock(diskPath + ".lock", CFileLock::Mode::kExclusive);
  if (!lock.IsLocked()) return false;

  // Re-read under the lock so that a write made meanwhile is kept.
  std::string text;
  mode_t mode = 0600;
  ReadResult read = ReadWholeFile(diskPath, text, &mode);
  if (read == ReadResult::kFailed) return false;
  profile_text::Lines lines = profile_text::SplitLines(text);
  if (!edit(lines)) return true;
  return ReplaceFile(diskPath, profile_text::JoinLines(lines), mode);
}

}  // namespace

namespace {

// Settings files of the installation, its levels and its users.
constexpr size_t kKeptProfiles = 1024;

CFileContentCache<profile_text::ValueIndex>& KeptProfiles() {
  static CFileContentCache<profile_text::ValueIndex> kept(kKeptProfiles);
  return kept;
}

// The path on disk of a settings file (the last one tried when it is not
// there) and its version when it is.
std::string FindProfileFile(const char* path, FileVersion& version, bool* present) {
  std::string found;
  *present = fsys::AsWrittenFirst(path, [&](const std::string& disk) {
    found = disk;
    return GetPathVersion(disk.c_str(), version);
  });
  return found;
}

// The values of the file as it is now: those kept from an earlier read while
// its version is the same, else the file read again. Null without a file.
// diskPath and version receive the file read; *kept tells whether its values
// are those kept for that version.
std::shared_ptr<const profile_text::ValueIndex> ReadProfileValues(const char* path,
                                                                  std::string& diskPath,
                                                                  FileVersion& version,
                                                                  bool* kept) {
  bool present = false;
  diskPath = FindProfileFile(path, version, &present);
  *kept = false;
  if (present) {
    if (auto values = KeptProfiles().Find(diskPath, version)) {
      *kept = true;
      return values;
    }
  }
  FileDescriptor fd(open(diskPath.c_str(), O_RDONLY | O_CLOEXEC));
  std::string text;
  if (!GetFileVersion(fd.Get(), version) || !fdio::ReadToEnd(fd.Get(), text)) return nullptr;
  auto values = std::make_shared<const profile_text::ValueIndex>(profile_text::SplitLines(text));
  // A write while this read went on gives the file a newer stamp than the
  // settled one kept here, so nothing half-read is served again.
  KeptProfiles().Store(diskPath, version, values);
  *kept = version.IsSettled();
  return values;
}

}  // namespace

CProfileSnapshot::CProfileSnapshot(const char* path) {
  if (path) m_values = ReadProfileValues(path, m_diskPath, m_version, &m_bKept);
}

bool CProfileSnapshot::Find(const char* section, const char* key, CString& value,
                            size_t maxLen) const {
  std::string found;
  if (!m_values || !section || !key || !m_values->Find(section, key, found)) {
    return false;
  }
  value = CutValue(found, maxLen);
  return true;
}

bool FindProfileString(const char* path, const char* section, const char* key, CString& value,
                       size_t maxLen) {
  if (!path || !section || !key) return false;
  return CProfileSnapshot(path).Find(section, key, value, maxLen);
}

CString GetProfileString(const char* path, const char* section, const char* key, const char* def,
                         size_t maxLen) {
  CString value;
  if (FindProfileString(path, section, key, value, maxLen)) return value;
  return CutValue(def ? def : "", maxLen);
}

bool WriteProfileString(const char* path, const char* section, const char* key, const char* value) {
  if (!path) return false;
  if (!section) return key || value ? false : FlushProfile(path);
  if (!ValidSection(section) || (key && !ValidKey(key))) return false;
  return RewriteProfile(
      path, [&](profile_text::Lines& lines) { return EditLines(lines, section, key, value); });
}

bool WriteProfileStrings(const char* path, const char* section, const ProfileKeyValue* entries,
                         size_t count) {
  if (!path || !section || !ValidSection(section)) return false;
  for (size_t i = 0; i < count; ++i) {
    if (!entries[i].key || !ValidKey(entries[i].key)) return false;
  }
  return RewriteProfile(path, [&](profile_text::Lines& lines) {
    bool changed = false;
    for (size_t i = 0; i < count; ++i) {
      changed = EditLines(lines, section, entries[i].key, entries[i].value) || changed;
    }
    return changed;
  });
}

bool FlushProfile(const char* path) {
  return true;
}
