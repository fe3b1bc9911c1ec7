/*
 * Pass-through defaults for every link: each write goes unchanged to the next link, or is dropped
 * when there is none; a null text goes on as empty.
 */
#include "mail/mime/output_filter.h"

COutputFilter* COutputFilter::WriteText(const char* text) {
  if (m_next) m_next->WriteText(text ? text : "");
  return this;
}

COutputFilter* COutputFilter::WriteChar(char c) {
  if (m_next) m_next->WriteChar(c);
  return this;
}

COutputFilter* COutputFilter::WriteBytes(const void* bytes, int count) {
  if (m_next) m_next->WriteBytes(bytes, count);
  return this;
}

COutputFilter* COutputFilter::WriteString(const CString& text) {
  return WriteText(text.c_str());
}
