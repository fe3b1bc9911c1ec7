#include "platform/request_body.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kReadBlock = 64 * 1024;

}  // namespace

int ReadRequestBody(QN_EXTENSION_CONTROL_BLOCK* ecb, std::string& body) {
  body.clear();
  if (ecb->cbTotalBytes == QN_UNKNOWN_LENGTH) return 413;
  if (ecb->cbTotalBytes < ecb->cbAvailable) return 400;
  // The server has checked the announced length against its limit: one
  // allocation holds the body, however many reads it takes.
  body.reserve(ecb->cbTotalBytes);
  if (ecb->cbAvailable > 0 && ecb->lpbData) {
    body.assign(reinterpret_cast<const char*>(ecb->lpbData), ecb->cbAvailable);
  }
  if (!ecb->ReadClient) return 0;
  std::vector<char> block;
  while (body.size() < ecb->cbTotalBytes) {
    uint32_t room = std::min<uint32_t>(kReadBlock, ecb->cbTotalBytes - uint32_t(body.size()));
    block.resize(room);
    uint32_t got = room;
    if (!ecb->ReadClient(ecb->ConnID, block.data(), &got) || got == 0) break;
    body.append(block.data(), std::min(got, room));
  }
  return 0;
}
