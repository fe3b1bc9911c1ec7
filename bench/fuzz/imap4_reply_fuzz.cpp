// libFuzzer target for IMAP4 responses: any bytes as what a server sends
// (through a socket whose peer has sent them and closed), read response by
// response, literals by their count, and taken apart into items.
#include <cstddef>
#include <cstdint>

#include "bench/fuzz/fuzz_support.h"
#include "mail/net/imap4_reply.h"
#include "mail/net/socket_reader.h"

namespace {

size_t Walk(const CImap4Items& items, int depth) {
  size_t n = 0;
  for (const CImap4Item& item : items) {
    n += item.text.size() + item.IsText() + item.IsAtom("NIL");
    if (item.kind == CImap4Item::kList) n += Walk(item.items, depth + 1);
    FindItemAfter(item.items, "MESSAGES");
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ReplySocket socket(data, size);
  CSocketReader reader;
  reader.Attach(socket.Get());
  reader.SetMaxLineLength(1 << 20);
  const CString tag("A0001");
  size_t n = 0;
  for (int i = 0; i < 10000; ++i) {
    CImap4Response response;
    if (!response.Read(reader)) break;
    n += response.IsUntagged() + response.IsContinuation() + response.HasTag(tag) +
         response.IsOk(tag) + response.Line().size();
    n += Walk(response.Items(), 0);
    FindItemAfter(response.Items(), "EXISTS");
  }
  return n == size_t(-1);
}
