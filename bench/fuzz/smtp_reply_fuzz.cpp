// libFuzzer target for SMTP replies: any bytes as what a server sends
// (through a socket whose peer has sent them and closed), read reply by
// reply.
#include <cstddef>
#include <cstdint>

#include "bench/fuzz/fuzz_support.h"
#include "mail/net/smtp_reply.h"
#include "mail/net/socket_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ReplySocket socket(data, size);
  CSocketReader reader;
  reader.Attach(socket.Get());
  int code = 0;
  while (ReadSmtpReplyCode(reader, &code)) {
  }
  return 0;
}
