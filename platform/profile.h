// Profile strings: the ini files of the system. Sections and keys match
// ignoring ASCII case; a value is the text after the first '=', blanks
// trimmed and one pair of enclosing quotes removed. Paths are CP932 bytes.
//
// Every write rewrites the whole file into a temporary file beside it and
// renames that into place, under an exclusive lock on "<file>.lock", so a
// reader sees the old or the new file and concurrent writers lose no key.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "platform/cstring.h"
#include "platform/file_version.h"
#include "platform/profile_text.h"
#include "platform/types.h"

// Longest value the callers' 4096-byte buffers hold.
constexpr size_t kProfileValueMax = 4095;

// The value of key in section, cut to maxLen bytes (never in the middle of a
// double-byte character); def (null counts as "") when the file, section or
// key is missing.
CString GetProfileString(const char* path, const char* section, const char* key, const char* def,
                         size_t maxLen = kProfileValueMax);

// The value of key in section, cut as above; false (value untouched) when the
// file, section or key is missing.
bool FindProfileString(const char* path, const char* section, const char* key, CString& value,
                       size_t maxLen = kProfileValueMax);

// A profile file read once, for many lookups that must all see one version
// of it: a settings set reads its items through one, instead of reading and
// splitting the whole file again for every key. Its values, indexed once,
// are kept for the process and shared until the file changes
// (file_content_cache.h).
class CProfileSnapshot {
 public:
  explicit CProfileSnapshot(const char* path);

  // As FindProfileString, on the file as it was read.
  bool Find(const char* section, const char* key, CString& value,
            size_t maxLen = kProfileValueMax) const;

  // Whether a file was read, and its values are those the process keeps
  // for its version (file_content_cache.h): false without a file and for
  // one changed a moment ago, read again by every reader until it settles.
  // What is made of kept values may be kept by the same path and version.
  bool IsKept() const { return m_bKept; }
  // Whether there was a file to read.
  bool HasFile() const { return m_values != nullptr; }
  const std::string& GetDiskPath() const { return m_diskPath; }
  const FileVersion& GetVersion() const { return m_version; }

 private:
  std::shared_ptr<const profile_text::ValueIndex> m_values;  // null: no file read
  std::string m_diskPath;
  FileVersion m_version;
  bool m_bKept = false;
};

// Sets key in section to value, creating the section and the file (mode 0600)
// when missing. A null value deletes the key, a null key the whole section.
// CR and LF in the value become blanks. A key holding '=' or a line break, or
// a section holding ']' or a line break, is refused (false).
bool WriteProfileString(const char* path, const char* section, const char* key, const char* value);

// One key of a multi-key write; a null value deletes the key.
struct ProfileKeyValue {
  const char* key;
  const char* value;
};

// Several keys of one section in a single rewrite of the file, so that a
// reader sees all of them changed or none. The same rules as
// WriteProfileString; an invalid key refuses the whole write.
bool WriteProfileStrings(const char* path, const char* section, const ProfileKeyValue* entries,
                         size_t count);

// Writes are never buffered, so a flush has nothing to do.
bool FlushProfile(const char* path);
