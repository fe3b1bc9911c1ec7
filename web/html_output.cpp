#include "web/html_output.h"

#include <cstring>

#include "platform/http_context.h"

void CHtmlOutput::Write(const char* bytes, size_t count) {
  if (!m_pCtxt || !bytes || count == 0) return;
  const void* nul = std::memchr(bytes, '\0', count);
  if (nul) count = size_t(static_cast<const char*>(nul) - bytes);
  m_pCtxt->Write(bytes, count);
}

void CHtmlOutput::WriteBytes(const void* bytes, int count) {
  if (count > 0) Write(static_cast<const char*>(bytes), size_t(count));
}
