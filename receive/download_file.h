// The download file: one message written out as the client will receive it,
// in the cache folder of the selected mailbox. Each request writes a file of
// its own name (the message's id when it can be a file name, then random
// hex digits, then ".dwn"), so two downloads of one message never share a
// file; the host never serves ".dwn" files.
#pragma once
#include "platform/cstring.h"
#include "platform/types.h"

class CMimeEntity;

// Writes the message (header fields and body as stored when raw, decoded and
// converted otherwise; CR LF line ends) into a new download file in folder.
// true with path naming the file when every byte was written; false with path
// empty otherwise, and then no file is left.
BOOL WriteDownloadFile(CMimeEntity& entity, const char* folder, const char* uid, CString& path,
                       bool raw);

// Deletes the download file when its request is done with it.
class CDownloadFileRemover {
 public:
  explicit CDownloadFileRemover(const CString& path) : m_path(path) {}
  ~CDownloadFileRemover();
  CDownloadFileRemover(const CDownloadFileRemover&) = delete;
  CDownloadFileRemover& operator=(const CDownloadFileRemover&) = delete;

 private:
  CString m_path;
};
