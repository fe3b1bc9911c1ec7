// libFuzzer target for the message cache: any bytes as a ".mbc" file in a
// private temporary folder, restored into an entity tree (an old version's
// file is rewritten as it would be), which the pages then read and render.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "bench/fuzz/discard_sink.h"
#include "bench/fuzz/fuzz_support.h"
#include "mail/mime/message_html_renderer.h"
#include "mail/mime/mime_entity.h"
#include "mail/store/message_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string folder = fuzz::TempFolder() + "/inbox";
  fuzz::WriteFile(folder + "/k.mbc", data, size);
  CMimeEntity entity;
  if (!LoadMessageCache(entity, folder.c_str(), "k")) return 0;
  CString value;
  entity.GetHeaderValue("Subject", value);
  entity.GetDate();
  entity.GetAttachmentName();
  CDiscardSink sink;
  const CFolderLocation base(CString(fuzz::TempFolder().c_str()), CString("../users/u/cache"));
  CMessageHtmlRenderer(base, CMimeEntity::kHintJis, 0, true).Render(entity, &sink, false);
  std::ostringstream stream;
  entity.WriteToStream(stream, false);
  return 0;
}
