// OpenFile: a message file of the user's cache folder (such as an embedded
// message the renderer saved) shown like a message and kept in the message
// cache beside the file.
#include <memory>

#include "base/common_information.h"
#include "base/path_utils.h"
#include "base/result_codes.h"
#include "base/user_information.h"
#include "base/user_profile.h"
#include "mail/mime/folder_location.h"
#include "mail/mime/mime_entity.h"
#include "mail/store/message_cache.h"
#include "platform/confined_path.h"
#include "platform/file_system.h"
#include "receive/cache_file_name.h"
#include "receive/message_file_reader.h"
#include "receive/qn_pull_extension.h"
#include "receive/reading_commands.h"
#include "web/user_context.h"

namespace {

// users\<user>\cache and its URL ../users/<user>/cache.
CFolderLocation MakeCacheLocation(const CHandlerStep& step) {
  const char* user = step.GetUserContext()->GetUser()->GetLoginName();
  CString path, url;
  step.GetInformation().MakePath("users", user, "cache", nullptr, path);
  step.GetInformation().MakeUrl("users", user, "cache", nullptr, url);
  return CFolderLocation(path, url);
}

// The file as a message, kept in the cache under its base name. Null when
// the name leaves the cache folder (also through a link) or names no
// readable file.
std::unique_ptr<CMimeEntity> ReadCacheFile(CHandlerStep& step, LPCTSTR fileName) {
  CacheFileName name;
  if (!SplitCacheFileName(fileName, name)) return nullptr;
  const CFolderLocation cache = MakeCacheLocation(step);
  const CString path = JoinPath(cache.GetPath(), name.strRelative);
  if (!IsPathInside(path, cache.GetPath()) || !fsys::IsFile(path)) return nullptr;
  auto message = std::make_unique<CMimeEntity>();
  if (!ReadMessageFile(path, *message)) return nullptr;
  CopyUserSettings(step);
  const CUserProfile* settings = step.GetPage().GetUserProfile();
  SaveMessageCache(*message, cache, CFolderLocation(name.strFolder), name.strBaseName,
                   settings ? settings->GetEncryptCache() : 0,
                   settings ? settings->GetCryptParam() : CString());
  return message;
}

}  // namespace

void DoOpenFile(CHandlerStep& step, LPCTSTR mailbox, LPCTSTR fileName, ReceivedObjects& objects) {
  CMailboxSelection selection(GetStore(step), mailbox);
  if (!selection.IsSelected()) {
    step.SetResult(RESULT_SUCCESS);
    step.UseError();
    return;
  }
  step.SetResult(E_NOFILE);
  step.UseError();
  FillMailboxFields(step, mailbox);
  objects.pMessage = ReadCacheFile(step, fileName);
  if (objects.pMessage) {
    step.GetPage().SetMessage(objects.pMessage.get());
    step.SetResult(RESULT_SUCCESS);
    step.UseNext();
  }
}

void CQnPullExtension::OpenFile(CHttpServerContext* ctxt, LPTSTR mailbox, LPTSTR next, LPTSTR error,
                                LPTSTR digest, LPTSTR userName, LPTSTR fileName, short useMailbox) {
  HandlerCommand command =
      MakeReceiveCommand("OpenFile", 1, next, error, digest, userName, IsParameterGiven(fileName));
  ReceivedObjects objects;
  CHandlerSkeleton(this, ctxt, command).Run([&](CHandlerStep& step) {
    DoOpenFile(step, mailbox, fileName, objects);
  });
}
