// CAttachmentFiles: the temporary attachment files of one send, listed in
// the files text and paired by position with the names text (a file name the
// recipient sees, or a content type for a whole message). The SMTP client
// deletes them after its attempt; until it takes them over they are this
// owner's, so a send that ends earlier (a failed session, lookup or forward)
// leaves none behind. Only files inside the user's working folder, the one
// place a send makes them, are ever deleted.
#pragma once
#include "platform/cstring.h"

class CAttachmentFiles {
 public:
  // files and names: "\n"-separated; workFolder: the user's working folder
  // (empty: nothing is deleted).
  CAttachmentFiles(const char* files, const char* names, const CString& workFolder);
  ~CAttachmentFiles();
  CAttachmentFiles(const CAttachmentFiles&) = delete;
  CAttachmentFiles& operator=(const CAttachmentFiles&) = delete;

  CString& Files() { return m_files; }
  CString& Names() { return m_names; }
  // The SMTP client deletes the files from now on.
  void HandOver() { m_bOwned = false; }

 private:
  CString m_files;
  CString m_names;
  CString m_workFolder;
  bool m_bOwned = true;
};

// Appends an entry to a "\n"-separated list.
void AppendListEntry(CString& list, const char* entry);
