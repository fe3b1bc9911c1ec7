// CAutoLinkFilter: turns the URLs (http:, https:, ftp:, mailto:) and mail
// addresses of each line into links. It stands after the HTML escaping (or
// the sanitiser) of the rendering chain, so it reads HTML text: "&amp;" is part
// of a URL, "&lt;", "&gt;", "&quot;" and "&nbsp;" end one. Web links open in a
// new window; mail addresses open the compose window through the page's script
// function WinOpenWriteMail. A URL that calls one of our own modules stays
// text (own_command_link.h). Nothing is kept from one line to the next.
#pragma once
#include <string>

#include "mail/mime/output_filter.h"

class CAutoLinkFilter : public COutputFilter {
 public:
  explicit CAutoLinkFilter(COutputFilter* next) : COutputFilter(next) {}

  // The line with its links, handed on as one text.
  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteBytes(const void* bytes, int count) override { return this; }

 private:
  std::string m_out;  // reused from line to line
};

// Where the scheme ending at the ':' begins (http:, https:, ftp:, and mailto:
// when mail is set), looking back at most before bytes; null when none fits.
const char* FindSchemeStart(const char* colon, size_t before, bool mail);
// Where the local part of the address whose '@' is at stands begins, looking
// back no further than piece; null when it would be empty.
const char* FindMailStart(const char* piece, const char* at);
