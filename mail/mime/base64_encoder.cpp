#include "mail/mime/base64_encoder.h"

#include <algorithm>
#include <cstring>

#include "mail/mime/base64.h"

namespace {

constexpr size_t kLineBytes = CBase64EncodeFilter::kLineBytes;
constexpr size_t kLineChars = 72 + 2;

}  // namespace

COutputFilter* CBase64EncodeFilter::WriteBytes(const void* bytes, int count) {
  if (!bytes || count <= 0) return this;
  const BYTE* p = static_cast<const BYTE*>(bytes);
  const BYTE* end = p + count;
  if (m_heldCount) p = FillHeld(p, end);
  p = EncodeLines(p, end);
  FillHeld(p, end);
  return this;
}

// Completes the held line from p; answers where the bytes taken end.
const BYTE* CBase64EncodeFilter::FillHeld(const BYTE* p, const BYTE* end) {
  size_t n = std::min(size_t(end - p), kLineBytes - m_heldCount);
  memcpy(m_held + m_heldCount, p, n);
  m_heldCount += n;
  if (m_heldCount == kLineBytes) {
    EncodeLine(m_held, kLineBytes);
    m_heldCount = 0;
  }
  return p + n;
}

// Whole lines straight from the caller's bytes, as many as fit a block at a
// time; answers where the bytes of a last short line begin.
const BYTE* CBase64EncodeFilter::EncodeLines(const BYTE* p, const BYTE* end) {
  while (size_t(end - p) >= kLineBytes) {
    size_t lines = std::min(size_t(end - p) / kLineBytes, kBlockSize / kLineChars);
    char* out = Room(lines * kLineChars);
    for (size_t i = 0; i < lines; ++i, p += kLineBytes) {
      out = Base64EncodeTo(p, kLineBytes, out);
      out[0] = '\r';
      out[1] = '\n';
      out += 2;
    }
    Commit(out);
  }
  return p;
}

void CBase64EncodeFilter::EncodeLine(const BYTE* bytes, size_t count) {
  char* out = Base64EncodeTo(bytes, count, Room(kLineChars));
  out[0] = '\r';
  out[1] = '\n';
  Commit(out + 2);
}

bool CBase64EncodeFilter::Finish() {
  if (m_heldCount) EncodeLine(m_held, m_heldCount);
  m_heldCount = 0;
  return CEncodeFilter::Finish();
}
