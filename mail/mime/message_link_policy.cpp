/*
 * Resolves the links in one message's HTML against the user's cache. The constructor gives the
 * base policy the message's own folder URL, which is empty when the message has no cache location.
 * ResolveContentId turns a cid: reference into the escaped URL of the matching part's attachment
 * file. GetEntityFolder is the shared test that an entity has a folder of its own below base.
 */
#include "mail/mime/message_link_policy.h"

#include <vector>

#include "base/text_utils.h"
#include "mail/mime/mime_entity.h"

namespace {

std::string WithoutBrackets(std::string id) {
  const size_t first = id.find_first_not_of(" \t");
  const size_t last = id.find_last_not_of(" \t");
  if (first == std::string::npos) return std::string();
  id = id.substr(first, last - first + 1);
  // Brackets are removed only as a pair after trimming: " <a@b> " gives "a@b", while "<a@b" stays
  // as it is.
  if (id.size() >= 2 && id.front() == '<' && id.back() == '>') id = id.substr(1, id.size() - 2);
  return id;
}

CMimeEntity* FindContentId(CMimeEntity& message, const std::string& id) {
  // The search is depth-first, with parts pushed in reverse so earlier parts are checked first;
  // the first match in that order wins.
  std::vector<CMimeEntity*> pending{&message};
  while (!pending.empty()) {
    CMimeEntity* entity = pending.back();
    pending.pop_back();
    CString value;
    if (entity->GetRawHeaderValue("Content-ID", value) && WithoutBrackets(value.str()) == id) {
      return entity;
    }
    for (int i = entity->GetPartCount(); i-- > 0;) pending.push_back(entity->GetPart(i));
  }
  return nullptr;
}

CString OwnFolderUrl(const CMimeEntity& message, const CFolderLocation& base) {
  CFolderLocation folder;
  return GetEntityFolder(message, base, folder) ? folder.GetUrl() : CString();
}

}  // namespace

bool GetEntityFolder(const CMimeEntity& entity, const CFolderLocation& base,
                     CFolderLocation& folder) {
  if (entity.GetCacheLocation().GetPath().IsEmpty()) return false;
  folder = CFolderLocation::Append(base, entity.GetCacheLocation());
  return true;
}

CMessageLinkPolicy::CMessageLinkPolicy(CMimeEntity& message, const CFolderLocation& base)
    : CHtmlLinkPolicy(OwnFolderUrl(message, base)), m_message(message), m_base(base) {}

bool CMessageLinkPolicy::ResolveContentId(const std::string& id, std::string& url) {
  const std::string wanted = WithoutBrackets(id);
  if (wanted.empty()) return false;
  CMimeEntity* part = FindContentId(m_message, wanted);
  if (!part || part->GetAttachmentFileName().IsEmpty()) return false;
  CFolderLocation unused;
  // Both the message and the part need a cache location of their own, so no file is placed in the
  // cache root.
  if (!GetEntityFolder(m_message, m_base, unused) || !GetEntityFolder(*part, m_base, unused)) {
    return false;
  }
  CFolderLocation file;
  part->GetAttachmentFile(m_base, file);
  CString link = file.GetUrl();
  EscapeLinkUrl(link);
  url = link.str();
  return true;
}
