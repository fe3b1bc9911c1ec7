// TEMP stub until the SMTP client lands; deleted at merge.
#include "base/text_utils.h"
#include "mail/net/smtp_client.h"
#include "platform/collections.h"
#include "platform/file_system.h"

int SmtpSendMail(const SmtpRequest& request) {
  if (request.deleteFiles) {
    CStringList files;
    SplitToList(request.files, files, '\n', false);
    for (const CString& file : files) fsys::RemoveFile(file);
  }
  return 0;
}
