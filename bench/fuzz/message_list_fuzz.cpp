// libFuzzer target for the list files ("$_mail_$.dat", "$_list_$.dat"): any
// bytes as the file, loaded into a message list whose summaries the list
// page then reads.
#include <cstddef>
#include <cstdint>

#include "bench/fuzz/fuzz_support.h"
#include "mail/mime/mime_entity.h"
#include "mail/store/message_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::TempFolder() + "/$_mail_$.dat";
  fuzz::WriteFile(path, data, size);
  CMessageList list;
  if (!list.Load(path.c_str())) return 0;
  for (int i = 0; i < list.GetCount(); ++i) {
    CMimeEntity* message = list.GetAt(i);
    CString value;
    message->GetHeaderValue("Subject", value);
    message->GetMarkedHeaderValue("From", value);
    message->GetDate();
    message->GetPriority();
    message->GetReadStatus();
  }
  list.FindByMessageId("<a@b>");
  list.RemoveByMessageId(list.GetListText());
  return 0;
}
