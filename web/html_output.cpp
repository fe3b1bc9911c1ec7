/*
 * Passes page bytes to the request's HTTP context, and does nothing without one. Write stops at
 * the first NUL, while WriteNulFree writes every byte given.
 */
#include "web/html_output.h"

#include <cstring>

#include "platform/http_context.h"

void CHtmlOutput::Write(const char* bytes, size_t count) {
  if (!m_pCtxt || !bytes || count == 0) return;
  const void* nul = std::memchr(bytes, '\0', count);
  // For example, count 5 with a NUL at index 2 writes 2 bytes.
  if (nul) count = size_t(static_cast<const char*>(nul) - bytes);
  m_pCtxt->Write(bytes, count);
}

void CHtmlOutput::WriteNulFree(const char* bytes, size_t count) {
  if (m_pCtxt && bytes && count > 0) m_pCtxt->Write(bytes, count);
}

size_t CHtmlOutput::GetWrittenSize() const {
  return m_pCtxt ? m_pCtxt->GetWrittenSize() : 0;
}

void CHtmlOutput::ReserveMore(size_t bytes) {
  if (m_pCtxt) m_pCtxt->ReserveMore(bytes);
}

void CHtmlOutput::WriteBytes(const void* bytes, int count) {
  // A non-positive count writes nothing; otherwise the bytes go through Write, so its NUL cut
  // applies.
  if (count > 0) Write(static_cast<const char*>(bytes), size_t(count));
}
