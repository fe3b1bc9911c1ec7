#include "common/web/error_page_text.h"

#include "common/base/message_profile.h"
#include "common/base/path_utils.h"
#include "common/web/install_folder.h"

CString GetErrorPageText(int code) {
  CString folder;
  CString text;
  if (FindInstallFolder(folder) == 0) {
    CMessageProfile messages(JoinPath(folder, "message.ini"));
    messages.GetMessageText(code, text);
  }
  if (text.IsEmpty()) text = CMessageProfile::GetDefaultText(code);
  return text;
}
