// CMessageLinkPolicy: the link policy of one message's HTML. Relative links
// may point into the message's cache folder, and a cid: link becomes the URL
// of the decoded file of the message's part with that Content-ID (the file is
// made when missing), so the images of an HTML mail show from the cache.
#pragma once
#include "mail/mime/folder_location.h"
#include "mail/mime/html_link_policy.h"

class CMimeEntity;

class CMessageLinkPolicy : public CHtmlLinkPolicy {
 public:
  // message: the message (or part) being rendered; base: the user's cache.
  CMessageLinkPolicy(CMimeEntity& message, const CFolderLocation& base);

 protected:
  bool ResolveContentId(const std::string& id, std::string& url) override;

 private:
  CMimeEntity& m_message;
  CFolderLocation m_base;
};

// The folder of an entity's decoded files below base; false when the entity
// has no cache location of its own (its files would land in the cache root).
bool GetEntityFolder(const CMimeEntity& entity, const CFolderLocation& base,
                     CFolderLocation& folder);
