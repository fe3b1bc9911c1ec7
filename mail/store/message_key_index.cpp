#include "mail/store/message_key_index.h"

#include "mail/mime/mime_entity.h"
#include "mail/store/message_list.h"
#include "platform/sjis.h"

CMessageKeyIndex::CMessageKeyIndex(const CMessageList& list, KeyMatch match) : m_match(match) {
  m_messages.reserve(size_t(list.GetCount()));
  for (int i = 0; i < list.GetCount(); ++i) Add(list.GetAt(i));
}

// Keys compare as C strings; ignoring case folds ASCII letters outside
// double-byte characters, as the list's own comparison does.
std::string CMessageKeyIndex::Normal(const char* key) const {
  std::string text(key ? key : "");
  if (m_match == KeyMatch::kIgnoreCase) sjis::MakeLower(&text[0], text.size());
  return text;
}

CMimeEntity* CMessageKeyIndex::Find(const char* id) const {
  if (!id) return nullptr;
  auto found = m_messages.find(Normal(id));
  return found == m_messages.end() ? nullptr : found->second;
}

// The first of equal keys keeps its place.
void CMessageKeyIndex::Add(CMimeEntity* message) {
  if (message) m_messages.emplace(Normal(GetMessageKey(*message)), message);
}
