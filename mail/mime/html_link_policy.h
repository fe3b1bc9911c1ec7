// CHtmlLinkPolicy: where the links and images of a mail's HTML may point.
// http, https and mailto links are kept for what is clicked, never for what
// the page loads by itself (images, backgrounds); a relative link only when
// it stays inside the message's own cache folder; a cid: link becomes the
// URL of the decoded file of the message's part with that Content-ID, when
// there is one. Every other URL (javascript:, data:, file:, vbscript: ...) is dropped, and so is
// one that calls this system's own extensions.
#pragma once
#include <string>

#include "platform/cstring.h"

class CHtmlLinkPolicy {
 public:
  enum Use { kLink, kLoad };  // followed when clicked, or loaded with the page

  // ownFolderUrl: the URL of the message's cache folder; empty keeps no
  // relative link.
  explicit CHtmlLinkPolicy(const CString& ownFolderUrl = CString());
  virtual ~CHtmlLinkPolicy() = default;
  CHtmlLinkPolicy(const CHtmlLinkPolicy&) = delete;
  CHtmlLinkPolicy& operator=(const CHtmlLinkPolicy&) = delete;

  // The URL to write for url (Shift_JIS bytes, references already decoded),
  // or false when the attribute must go.
  bool Filter(const std::string& url, Use use, std::string& out);

 protected:
  // The link URL of the decoded file of the part whose Content-ID (without
  // its angle brackets) is id.
  virtual bool ResolveContentId(const std::string& id, std::string& url);

 private:
  bool IsOwnFile(const std::string& url) const;
  std::string m_ownPrefix;  // ends in '/'
};
