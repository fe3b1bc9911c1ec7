/*
 * Falls back to "attach.dat" when the attachment-name gate leaves nothing.
 */
#include "mail/mime/encoded_file_name.h"

#include "mail/mime/attachment_file_name.h"

CString MakeEncodedFileName(const char* name) {
  CString plain = MakeAttachmentFileName(CString(name));
  return plain.IsEmpty() ? CString("attach.dat") : plain;
}
