#include "mail/mime/html_escape_filters.h"

#include <cstring>

#include "platform/html_escape.h"

void CHtmlEscapeFilter::Escape(const char* text, std::string& out) {
  AppendEscapedHtml(text, out);
}

COutputFilter* CHtmlEscapeFilter::WriteText(const char* text) {
  if (!text || !strpbrk(text, "&<>\"")) return COutputFilter::WriteText(text);
  scratch_.clear();
  Escape(text, scratch_);
  return COutputFilter::WriteText(scratch_.c_str());
}

COutputFilter* CNbspFilter::WriteText(const char* text) {
  if (!text || !strchr(text, ' ')) return COutputFilter::WriteText(text);
  scratch_.clear();
  for (const char* p = text; *p; ++p) {
    if (*p == ' ')
      scratch_ += "&nbsp;";
    else
      scratch_ += *p;
  }
  return COutputFilter::WriteText(scratch_.c_str());
}
