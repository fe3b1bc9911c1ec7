/*
 * Derives the key a message is found by and compares keys; e.g. a Message-Id of "<a@b>" gives
 * "a@b", and "<a@b" gives "a@b" too.
 */
#include "mail/store/message_key.h"

#include "mail/mime/mime_entity.h"

CString GetMessageId(const CMimeEntity& entity) {
  CString id;
  entity.GetHeaderValue("Message-Id", id);
  if (!id.IsEmpty() && id[id.GetLength() - 1] == '>') id = id.Left(id.GetLength() - 1);
  if (!id.IsEmpty() && id[0] == '<') id = id.Mid(1);
  return id;
}

CString GetMessageKey(const CMimeEntity& entity) {
  return entity.GetKey().IsEmpty() ? GetMessageId(entity) : entity.GetKey();
}

bool KeysEqual(const char* a, const char* b, KeyMatch match) {
  CString left(a);
  return match == KeyMatch::kExact ? left.Compare(b) == 0 : left.CompareNoCase(b) == 0;
}
