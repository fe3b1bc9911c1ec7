/*
 * Checks the cache location of a forwarded message part by part, builds its cache path and loads
 * it. SplitLocation takes only a relative path whose folder parts pass IsValidMailboxComponent and
 * whose last part passes IsValidMessageKey. The built path must also lie inside the message
 * folder.
 */
#include "send/forward_message.h"

#include <string>
#include <vector>

#include "base/path_utils.h"
#include "base/result_codes.h"
#include "mail/mime/mime_entity.h"
#include "mail/store/mailbox_name.h"
#include "mail/store/message_cache.h"
#include "platform/confined_path.h"
#include "platform/file_system.h"

namespace {

// The folder below the cache folder ("<server>\<mailbox>") and the id; false
// for a location no store would have written.
bool SplitLocation(const char* location, CString& folder, CString& id) {
  bool absolute = false;
  std::vector<std::string> parts = fsys::SplitPath(location, &absolute);
  // One part has no folder: "INBOX" alone is refused, while "srv\INBOX\42" splits into folder
  // "srv\INBOX" and id "42".
  if (absolute || parts.size() < 2) return false;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    if (!IsValidMailboxComponent(parts[i].c_str())) return false;
    folder = JoinPath(folder, parts[i].c_str());
  }
  id = parts.back().c_str();
  return IsValidMessageKey(id);
}

}  // namespace

int LoadForwardMessage(const char* messageFolder, const char* location, CMimeEntity& message) {
  CString relative, id, path;
  if (!location || !SplitLocation(location, relative, id)) return E_OPENMAILFILE;
  const CString folder = JoinPath(messageFolder, relative);
  // Every refusal gives the same E_OPENMAILFILE, so the page cannot tell which check failed.
  if (!MakeMessageCachePath(folder, id, path) || !IsPathInside(path, messageFolder)) {
    return E_OPENMAILFILE;
  }
  return LoadMessageCache(message, folder, id) ? RESULT_SUCCESS : E_OPENMAILFILE;
}
