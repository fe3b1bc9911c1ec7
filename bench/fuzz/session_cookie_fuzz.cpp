// libFuzzer target for the Cookie header: any bytes as the header, searched
// for the Digest cookie.
#include <cstddef>
#include <cstdint>
#include <string>

#include "web/session_cookie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string header(reinterpret_cast<const char*>(data), size);
  CString digest;
  FindDigestCookie(header.c_str(), digest);
  return 0;
}
