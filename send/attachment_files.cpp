/*
 * Deletes the temporary attachment files of a send when their owner ends while still holding them,
 * and grows the "\n"-separated lists that the files and names texts are.
 */
#include "send/attachment_files.h"

#include "base/text_utils.h"
#include "platform/collections.h"
#include "platform/confined_path.h"
#include "platform/file_system.h"

CAttachmentFiles::CAttachmentFiles(const char* files, const char* names, const CString& workFolder)
    : m_files(files ? files : ""), m_names(names ? names : ""), m_workFolder(workFolder) {}

CAttachmentFiles::~CAttachmentFiles() {
  // After HandOver the SMTP client deletes the files, and an empty working folder means no file
  // may be deleted.
  if (!m_bOwned || m_workFolder.IsEmpty()) return;
  CStringList paths;
  SplitToList(m_files, paths, '\n', false);
  for (const CString& path : paths) {
    if (IsPathInside(path, m_workFolder)) fsys::RemoveFile(path);
  }
}

void AppendListEntry(CString& list, const char* entry) {
  // The first entry takes no separator: "" then "a" then "b" gives "a\nb".
  if (!list.IsEmpty()) list += "\n";
  list += entry;
}
