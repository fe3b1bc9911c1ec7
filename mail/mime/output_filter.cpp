#include "mail/mime/output_filter.h"

COutputFilter* COutputFilter::WriteText(const char* text) {
  if (next_) next_->WriteText(text ? text : "");
  return this;
}

COutputFilter* COutputFilter::WriteChar(char c) {
  if (next_) next_->WriteChar(c);
  return this;
}

COutputFilter* COutputFilter::WriteBytes(const void* bytes, int count) {
  if (next_) next_->WriteBytes(bytes, count);
  return this;
}

COutputFilter* COutputFilter::WriteString(const CString& text) {
  return WriteText(text.c_str());
}
