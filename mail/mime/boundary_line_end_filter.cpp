/*
 * Hands each write on to the next filter but holds back a CR LF that ends it, releasing it only
 * when a later non-empty write arrives; at Finish a CR LF still held is never written.
 */
#include "mail/mime/boundary_line_end_filter.h"

#include <cstring>

void CBoundaryLineEndFilter::HandOnHeld() {
  if (!m_held) return;
  m_held = false;
  COutputFilter::WriteBytes("\r\n", 2);
}

COutputFilter* CBoundaryLineEndFilter::WriteText(const char* text) {
  return WriteBytes(text, text ? int(strlen(text)) : 0);
}

COutputFilter* CBoundaryLineEndFilter::WriteChar(char c) {
  return WriteBytes(&c, 1);
}

COutputFilter* CBoundaryLineEndFilter::WriteBytes(const void* bytes, int count) {
  if (count <= 0) return this;
  HandOnHeld();
  const char* p = static_cast<const char*>(bytes);
  // Only a CR LF at the very end of one write is held, so a CR ending one write and an LF starting
  // the next both pass.
  if (count >= 2 && p[count - 2] == '\r' && p[count - 1] == '\n') {
    count -= 2;
    m_held = true;
  }
  if (count > 0) COutputFilter::WriteBytes(p, count);
  return this;
}
