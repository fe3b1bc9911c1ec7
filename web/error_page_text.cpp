/*
 * Reads the text for a result code from message.ini in the installation folder when that folder
 * exists. An empty result from the file also falls back to the built-in default.
 */
#include "web/error_page_text.h"

#include "base/common_information.h"
#include "base/file_utils.h"
#include "base/message_profile.h"
#include "base/path_utils.h"

CString GetErrorPageText(int code) {
  CString folder;
  CString text;
  if (CCommonInformation::GetInstallDirectory(folder) && IsDirectory(folder)) {
    CMessageProfile messages(JoinPath(folder, "message.ini"));
    messages.GetMessageText(code, text);
  }
  if (text.IsEmpty()) text = CMessageProfile::GetDefaultText(code);
  return text;
}
