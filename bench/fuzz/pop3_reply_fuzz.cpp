// libFuzzer target for POP3 replies: any bytes as what a server sends
// (through a socket whose peer has sent them and closed), read line by
// line, each line taken apart as a listing line and as a local server's
// XFLN fields.
#include <cstddef>
#include <cstdint>

#include "bench/fuzz/fuzz_support.h"
#include "mail/net/pop3_listing.h"
#include "mail/net/socket_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ReplySocket socket(data, size);
  CSocketReader reader;
  reader.Attach(socket.Get());
  reader.SetMaxLineLength(size_t(1) << 16);
  CString line;
  while (reader.ReadLine(line)) {
    long number = 0;
    CString rest;
    SplitListingLine(line, number, rest);
    CXflnEntry entry;
    ParseXflnFields(line, entry);
  }
  return 0;
}
