// CMessageKeyIndex: finds a list's messages by key in constant time, for the
// walks that look every server id up in a long list. A lookup gives the same
// message as CMessageList::FindByMessageId with the same key rule.
#pragma once
#include <string>
#include <unordered_map>

#include "mail/store/message_key.h"

class CMessageList;
class CMimeEntity;

class CMessageKeyIndex {
 public:
  CMessageKeyIndex(const CMessageList& list, KeyMatch match);

  // The first message in list order whose key equals id under the rule.
  CMimeEntity* Find(const char* id) const;
  // A message appended to the list after the index was built.
  void Add(CMimeEntity* message);

 private:
  std::string Normal(const char* key) const;

  KeyMatch m_match;
  std::unordered_map<std::string, CMimeEntity*> m_messages;
};
