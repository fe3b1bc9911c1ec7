#include "login/cache_purge.h"

#include <cstdint>
#include <ctime>
#include <set>
#include <vector>

#include "base/path_utils.h"
#include "mail/mime/mime_entity.h"
#include "mail/net/auto_mail_server.h"
#include "mail/net/mail_server.h"
#include "mail/store/message_list.h"
#include "mail/store/server_cache.h"
#include "platform/confined_path.h"
#include "platform/file_system.h"

namespace {

const char kCacheFolderName[] = "cache";
const char kCacheFilePattern[] = "*.mbc";
constexpr int kMaxDepth = 64;
constexpr int64_t kSecondsPerDay = 86400;

// What one purge works with.
struct PurgeScope {
  const CMailServer& store;
  int days;
  int64_t now;
};

CString BaseName(const CString& fileName) {
  int dot = fileName.ReverseFind('.');
  return dot < 0 ? fileName : fileName.Left(dot);
}

// A file with no time is never purged.
bool IsOldEnough(const PurgeScope& scope, const fsys::DirEntry& entry) {
  if (scope.days == 0) return true;
  if (entry.modified == 0) return false;
  return int64_t(entry.modified) + int64_t(scope.days) * kSecondsPerDay < scope.now;
}

void PurgeCacheFolder(const PurgeScope& scope, const CString& folder, int depth) {
  std::vector<fsys::DirEntry> entries;
  if (depth > kMaxDepth || !fsys::ListDirectory(folder, entries)) return;
  // Only real folders count: a link is never followed or removed as a folder.
  std::set<CString> folders;
  for (const fsys::DirEntry& entry : entries) {
    if (entry.IsDirectory()) folders.insert(entry.name);
  }
  CString listPath = JoinPath(folder, CServerCache::kServerListName);
  CMessageList list;
  bool hasList = list.Load(listPath) && list.GetCount() > 0;
  bool listChanged = false;
  std::set<CString> messageFolders;
  for (const fsys::DirEntry& entry : entries) {
    if (!entry.IsFile() || !fsys::MatchPattern(entry.name, kCacheFilePattern)) continue;
    CString id = BaseName(entry.name);
    if (folders.count(id)) messageFolders.insert(id);
    if (!IsOldEnough(scope, entry)) continue;
    fsys::RemoveFile(JoinPath(folder, entry.name));
    if (folders.count(id)) fsys::RemoveTree(JoinPath(folder, id));
    if (hasList && list.RemoveByMessageId(id, scope.store.GetKeyMatch())) listChanged = true;
  }
  if (listChanged) {
    list.Save(listPath, scope.store.GetCacheMode(), scope.store.GetCacheParam());
  }
  for (const CString& name : folders) {
    // A folder beside its message's cache file holds that message's parts.
    if (!messageFolders.count(name)) PurgeCacheFolder(scope, JoinPath(folder, name), depth + 1);
  }
}

// The protocol-detecting store keeps its cache through the client that
// logged in.
const CMailServer& CacheOwner(const CMailServer& store) {
  auto* automatic = dynamic_cast<const CAutoMailServer*>(&store);
  return automatic && automatic->GetClient() ? *automatic->GetClient() : store;
}

// The store's cache folder must lie inside a folder named "cache" (the
// user's), resolved on disk, so the purge never deletes anything else.
bool IsInsideUserCache(const CMailServer& store) {
  const CStoreFolders& folders = store.GetServerCache().GetFolders();
  const CString& root = folders.root.GetPath();
  const CString& storeRoot = folders.storeRoot.GetPath();
  if (root.IsEmpty() || storeRoot.IsEmpty()) return false;
  std::string resolved = confined::ResolveOnDisk(root);
  size_t slash = resolved.rfind('/');
  if (slash == std::string::npos) return false;
  CString last(resolved.substr(slash + 1));
  return last.CompareNoCase(kCacheFolderName) == 0 && IsPathInside(storeRoot, root);
}

}  // namespace

int PurgeCache(CMailServer& store, int days) {
  const CMailServer& owner = CacheOwner(store);
  if (!IsInsideUserCache(owner)) return 0;
  if (days < 0) return 1;
  PurgeScope scope{owner, days, int64_t(time(nullptr))};
  const CString& storeRoot = owner.GetServerCache().GetFolders().storeRoot.GetPath();
  std::vector<fsys::DirEntry> entries;
  if (!fsys::ListDirectory(storeRoot, entries)) return 1;
  // Files lying in the store's own folder are no mailbox's and stay.
  for (const fsys::DirEntry& entry : entries) {
    if (entry.IsDirectory()) PurgeCacheFolder(scope, JoinPath(storeRoot, entry.name), 0);
  }
  return 1;
}
