#include "mail/mime/embedded_message_file.h"

#include "base/file_utils.h"
#include "mail/mime/cache_file_link.h"
#include "mail/mime/mime_entity.h"
#include "platform/confined_path.h"
#include "platform/replacement_file.h"

bool WriteEmbeddedMessageFile(CMimeEntity& part, const CFolderLocation& base,
                              const CFolderLocation& location) {
  // Without a location the file would land in the cache root every message
  // shares; without a base, wherever the process runs.
  if (base.GetPath().IsEmpty() || location.GetPath().IsEmpty()) return false;
  if (!confined::HasNoDotComponent(location.GetPath())) return false;
  const CFolderLocation folder = CFolderLocation::Append(base, location);
  const CString path = CFolderLocation::Join(folder, kEmbeddedMessageFile).GetPath();
  if (FileExists(path)) return true;
  if (!MakeCacheFolder(folder.GetPath())) return false;
  CReplacementFile file;
  if (!file.Open(path, fsys::Visibility::kServed)) return false;
  part.WriteBodyToStream(file.GetStream(), true);
  return file.Commit();
}
