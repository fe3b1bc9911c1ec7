/*
 * Gives the page text for a result code from message.ini in the install directory, falling back to
 * the built-in default text when that yields nothing.
 */
#include "common/web/error_page_text.h"

#include "common/base/common_information.h"
#include "common/base/file_utils.h"
#include "common/base/message_profile.h"
#include "common/base/path_utils.h"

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
