/*
 * Turns each attachment a form announced into a file, one at a time in the form's order. Each is
 * sent to the upload saver or the forward-part copier according to its source.
 */
#include "send/pending_attachment.h"

#include "base/result_codes.h"
#include "send/forward_part_copy.h"
#include "send/uploaded_file.h"

int MakeAttachmentFiles(const CCommonInformation& information, const char* userName,
                        const char* cacheFolder, const PendingAttachments& attachments,
                        CString& files, CString& names) {
  for (const PendingAttachment& attachment : attachments) {
    int code = attachment.source == PendingAttachment::Source::kUpload
                   ? SaveUploadedFile(information, userName, attachment.data, attachment.length,
                                      attachment.text, files, names)
                   : CopyForwardAttachment(information, userName, cacheFolder, attachment.text,
                                           files, names);
    // Stopping at the first failure leaves later attachments unmade. Files and names keep the ones
    // already made, so the caller can still delete them.
    if (code != RESULT_SUCCESS) return code;
  }
  return RESULT_SUCCESS;
}
