/*
 * Writes a whole stored message into a new file of the user's working folder and lists it as a
 * message/rfc822 attachment, removing the file again when the write fails.
 */
#include "send/forward_attachment.h"

#include <cerrno>
#include <ostream>

#include "base/result_codes.h"
#include "base/write_failure.h"
#include "mail/mime/mime_entity.h"
#include "platform/descriptor_stream_buffer.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "send/attachment_files.h"
#include "send/user_work_folder.h"

namespace {

const char kMessageType[] = "message/rfc822";

bool WriteMessage(CMimeEntity& message, CFile& file) {
  CDescriptorStreamBuffer buffer(file.GetHandle());
  std::ostream stream(&buffer);
  message.WriteToStream(stream, true);
  stream.flush();
  // The write counts only when neither the descriptor buffer nor the stream reports a failure.
  return !buffer.Failed() && stream.good();
}

}  // namespace

int AttachForwardMessage(const CCommonInformation& information, const char* userName,
                         CMimeEntity& message, CString& files, CString& names) {
  CString path;
  CFile file;
  if (int code = CreateWorkFile(information, userName, file, path)) return code;
  // errno is cleared before the write and saved before Close, so the code reports the write's own
  // error and not one Close may set.
  errno = 0;
  bool written = WriteMessage(message, file);
  const int error = errno;
  file.Close();
  if (!written) {
    fsys::RemoveFile(path);
    return WriteFailureCode(E_TEMPFILE, error);
  }
  // Both lists grow by one entry, so the file and its type keep the same position.
  AppendListEntry(files, path);
  AppendListEntry(names, kMessageType);
  return RESULT_SUCCESS;
}
