/*
 * Each WriteText override passes its text on through the base class, then a line end as a separate
 * text; the quote filter writes its prefix first.
 */
#include "mail/mime/line_end_filters.h"

COutputFilter* CCrLfFilter::WriteText(const char* text) {
  COutputFilter::WriteText(text);
  COutputFilter::WriteText("\r\n");
  return this;
}

COutputFilter* CHtmlLineEndFilter::WriteText(const char* text) {
  COutputFilter::WriteText(text);
  COutputFilter::WriteText("<BR>\r\n");
  return this;
}

COutputFilter* CQuoteLineFilter::WriteText(const char* text) {
  COutputFilter::WriteText(m_prefix.c_str());
  COutputFilter::WriteText(text);
  COutputFilter::WriteText("\r\n");
  return this;
}
