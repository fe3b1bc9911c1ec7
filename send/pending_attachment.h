// The attachments a posted form announces, kept as they were posted until
// the send has checked the request's user and session: only then does each
// become a temporary file of the user's working folder, so a request that
// fails those checks writes nothing.
#pragma once
#include <cstddef>
#include <vector>

#include "platform/cstring.h"

class CCommonInformation;

struct PendingAttachment {
  enum class Source {
    kUpload,       // a file the browser sent
    kForwardPart,  // an attachment of the forwarded message, in the user's cache
  };
  Source source = Source::kUpload;
  // kUpload: the file's bytes inside the request body, which outlives the send.
  const char* data = nullptr;
  size_t length = 0;
  // kUpload: the name the recipient sees; kForwardPart: "type/sub:path".
  CString text;
};

typedef std::vector<PendingAttachment> PendingAttachments;

// Makes the files, in the order the form gave them, appending each to files
// and its name or content type to names: 0, or the code of the first that
// fails (see SaveUploadedFile and CopyForwardAttachment); the files already
// made stay listed for their owner to delete.
int MakeAttachmentFiles(const CCommonInformation& information, const char* userName,
                        const char* cacheFolder, const PendingAttachments& attachments,
                        CString& files, CString& names);
