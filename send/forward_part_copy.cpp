/*
 * Copies an attachment of a forwarded message from the cache folder into a new working-folder file
 * and lists it under the name the recipient sees. The value splits at its first ':' into a type
 * and a cache-relative path. The path is opened only through OpenFileInside, and the copy reads
 * from the open descriptor, not the path.
 */
#include "send/forward_part_copy.h"

#include <cerrno>
#include <cstring>

#include "base/path_utils.h"
#include "base/result_codes.h"
#include "base/write_failure.h"
#include "platform/confined_path.h"
#include "platform/descriptor_io.h"
#include "platform/file.h"
#include "platform/file_descriptor.h"
#include "platform/file_system.h"
#include "platform/sjis.h"
#include "send/attachment_files.h"
#include "send/upload_file_name.h"
#include "send/user_work_folder.h"
#include "web/handler_skeleton.h"

namespace {

const char kMessageType[] = "message/rfc822";

bool IsMessageType(const char* type, size_t length) {
  // The type part is compared without regard to case over exactly its length, so "Message/RFC822"
  // matches.
  return sjis::CompareNoCase(type, length, kMessageType, sizeof kMessageType - 1) == 0;
}

// The source's bytes onto a new file of the working folder.
int CopyToWorkFile(const CCommonInformation& information, const char* userName,
                   FileDescriptor& source, CString& path) {
  CFile file;
  if (int code = CreateWorkFile(information, userName, file, path)) return code;
  errno = 0;
  const bool copied = fdio::CopyToEnd(source.Get(), file.GetHandle());
  // errno is saved before Close, so the copy's own error picks the code; a failed copy removes the
  // partial file.
  const int error = errno;
  file.Close();
  if (copied) return RESULT_SUCCESS;
  fsys::RemoveFile(path);
  return WriteFailureCode(E_COPYFILE, error);
}

}  // namespace

int CopyForwardAttachment(const CCommonInformation& information, const char* userName,
                          const char* cacheFolder, const char* value, CString& files,
                          CString& names) {
  if (GivenText(userName).IsEmpty()) return E_NOUSER;
  // Only the first colon splits: "text/plain:a:b" gives the path "a:b".
  const char* colon = std::strchr(value, ':');
  if (!colon) return E_INVALIDENV;
  const char* relative = colon + 1;
  // Opened once checked, so a link swapped in afterwards leads nowhere.
  FileDescriptor source;
  if (!OpenFileInside(JoinPath(cacheFolder, relative), cacheFolder, &source)) return E_NOFILE;
  CString path;
  if (int code = CopyToWorkFile(information, userName, source, path)) return code;
  AppendListEntry(files, path);
  // A whole message keeps its content type as its name; any other part is named by
  // MakeUploadFileName from its relative path.
  AppendListEntry(names, IsMessageType(value, size_t(colon - value))
                             ? CString(kMessageType)
                             : MakeUploadFileName(relative));
  return RESULT_SUCCESS;
}
