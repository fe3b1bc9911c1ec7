// libFuzzer target for the MIME parser: any bytes, fed line by line into the
// entity tree as a store reads a message, then everything the pages and the
// send side do with a received message: header look-ups, the HTML rendering
// (attachments decoded into a private temporary folder), the re-output as a
// form field and as message.dat.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "bench/fuzz/discard_sink.h"
#include "bench/fuzz/fuzz_support.h"
#include "mail/mime/message_html_renderer.h"
#include "mail/mime/mime_entity.h"

namespace {

void ReadHeaders(CMimeEntity& entity) {
  CString value;
  entity.GetHeaderValue("Subject", value);
  entity.GetMarkedHeaderValue("From", value);
  entity.GetContentType();
  entity.GetContentSubtype();
  entity.GetAttachmentName();
  entity.GetDate();
  entity.GetReadStatus();
  entity.GetPriority();
  for (int i = 0; i < entity.GetPartCount(); ++i) ReadHeaders(*entity.GetPart(i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte picks the user's settings: charset hint, DisplayHtml, UsePreTag.
  const int settings = size ? data[0] : 0;
  const int hint = settings & 3;
  const int displayHtml = (settings >> 2) % 3;
  const bool usePreTag = settings & 0x10;

  CMimeEntity message;
  fuzz::ForEachLine(data, size,
                    [&](const char* line, size_t length) { message.FeedLine(line, length); });
  message.FinishParse();
  ReadHeaders(message);
  message.SetCacheLocation(CFolderLocation(CString("inbox\\1")));

  CDiscardSink sink;
  const CFolderLocation base(CString(fuzz::TempFolder().c_str()), CString("../users/u/cache"));
  CMessageHtmlRenderer(base, hint, displayHtml, usePreTag).Render(message, &sink, false);
  message.WriteMessage(&sink, hint, CMimeEntity::kWriteEmbedded | CMimeEntity::kAllTextParts);
  message.WriteTextBody(&sink, CString("> "), hint, true);
  std::ostringstream stream;
  message.WriteToStream(stream, settings & 0x20);
  return 0;
}
