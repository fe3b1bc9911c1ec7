// CFileContentCache: what was made of a file's bytes (parsed settings, a cut
// template), kept by path and served again while the file keeps its version
// (file_version.h). Shared by every thread of the process; a bounded number
// of files is kept, the one used longest ago going first. A file changed
// within the last moment is not kept, as another change in the same clock
// tick would keep its version.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/file_version.h"

template <typename Content>
class CFileContentCache {
 public:
  explicit CFileContentCache(size_t capacity) : m_capacity(capacity) {}
  CFileContentCache(const CFileContentCache&) = delete;
  CFileContentCache& operator=(const CFileContentCache&) = delete;

  // The content kept for path when it was made from this version; else null.
  std::shared_ptr<const Content> Find(const std::string& path, const FileVersion& version) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto kept = m_entries.find(path);
    if (kept == m_entries.end() || kept->second.version != version) return nullptr;
    kept->second.lastUse = ++m_clock;
    return kept->second.content;
  }

  // Keeps content as made from that version of path, in place of any other.
  void Store(const std::string& path, const FileVersion& version,
             std::shared_ptr<const Content> content) {
    if (!version.IsSettled()) return;
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_entries.size() >= m_capacity && m_entries.find(path) == m_entries.end()) DropOldest();
    Entry& entry = m_entries[path];
    entry.version = version;
    entry.content = std::move(content);
    entry.lastUse = ++m_clock;
  }

 private:
  struct Entry {
    FileVersion version;
    std::shared_ptr<const Content> content;
    uint64_t lastUse = 0;
  };

  void DropOldest() {
    auto oldest = m_entries.begin();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    }
    if (oldest != m_entries.end()) m_entries.erase(oldest);
  }

  const size_t m_capacity;
  std::mutex m_lock;
  std::unordered_map<std::string, Entry> m_entries;
  uint64_t m_clock = 0;
};
