// libFuzzer target for the header decoder: any bytes as a raw header value,
// decoded (encoded words of any charset, then ISO-2022-JP) for each use of
// the result.
#include <cstddef>
#include <cstdint>
#include <string>

#include "mail/mime/header_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CString value(std::string(reinterpret_cast<const char*>(data), size));
  for (Unmappable how : {Unmappable::kGeta, Unmappable::kCharRef, Unmappable::kMarkedCharRef}) {
    CString result;
    DecodeMimeHeader(value, result, how);
  }
  FindEncodedWord(value.c_str(), value.GetLength());
  return 0;
}
