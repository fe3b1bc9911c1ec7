/*
 * Makes a work file, writes the whole content in one call and records path and name only after
 * that succeeds, so the lists never name a partial file.
 */
#include "send/uploaded_file.h"

#include <cerrno>

#include "base/result_codes.h"
#include "base/write_failure.h"
#include "platform/descriptor_io.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "send/attachment_files.h"
#include "send/user_work_folder.h"

int SaveUploadedFile(const CCommonInformation& information, const char* userName,
                     const char* content, size_t length, const char* fileName, CString& files,
                     CString& names) {
  CString path;
  CFile file;
  if (int code = CreateWorkFile(information, userName, file, path)) return code;
  errno = 0;
  const bool written = fdio::WriteAll(file.GetHandle(), content, length);
  // Saved before Close, which could change errno, so the failure code carries the write's cause.
  const int error = errno;
  file.Close();
  if (!written) {
    fsys::RemoveFile(path);
    return WriteFailureCode(E_TEMPFILE, error);
  }
  AppendListEntry(files, path);
  AppendListEntry(names, fileName);
  return RESULT_SUCCESS;
}
