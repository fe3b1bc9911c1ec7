#include "mail/net/imap4_fetch_items.h"

#include <cstring>

#include "mail/mime/mime_entity.h"
#include "mail/net/imap4_commands.h"
#include "platform/decimal.h"

int64_t NumberOf(const CImap4Item* item) {
  int64_t value = 0;
  if (!item || item->kind != CImap4Item::kAtom ||
      !decimal::Parse(item->text.c_str(), decimal::DigitsOnly(0, 4294967295LL), &value)) {
    return -1;
  }
  return value;
}

// "* n FETCH (name value ...)": the item list, or null.
const CImap4Items* FetchItems(const CImap4Response& response) {
  const CImap4Items& items = response.Items();
  if (items.size() < 3 || !items[1].IsAtom("FETCH") || items[2].kind != CImap4Item::kList) {
    return nullptr;
  }
  return &items[2].items;
}

// The value of a data item wherever it stands in the response.
const CImap4Item* FetchValue(const CImap4Items& items, const char* name) {
  for (size_t i = 0; i + 1 < items.size(); i += 2) {
    if (items[i].IsAtom(name)) return &items[i + 1];
  }
  return nullptr;
}

// The value of the first item whose name begins so ("BODY[HEADER.FIELDS ...]").
const CImap4Item* FetchValueByPrefix(const CImap4Items& items, const char* prefix) {
  const size_t length = std::strlen(prefix);
  for (size_t i = 0; i + 1 < items.size(); i += 2) {
    if (items[i].kind == CImap4Item::kAtom && items[i].text.compare(0, length, prefix) == 0) {
      return &items[i + 1];
    }
  }
  return nullptr;
}

bool HasSeenFlag(const CImap4Item& flags) {
  for (const CImap4Item& flag : flags.items) {
    if (flag.IsAtom(imap4::kSeen)) return true;
  }
  return false;
}

// Message bytes as lines, CR LF or LF ended.
void FeedMessageBytes(const std::string& bytes, CMimeEntity& entity) {
  size_t start = 0;
  while (start < bytes.size()) {
    size_t lf = bytes.find('\n', start);
    size_t end = lf == std::string::npos ? bytes.size() : lf;
    size_t length = end - start;
    if (length && bytes[end - 1] == '\r') --length;
    entity.FeedLine(bytes.data() + start, length);
    start = end + 1;
  }
  entity.FinishParse();
}

// One entry of the message list, or null for a response without its header.
std::unique_ptr<CMimeEntity> MakeListEntry(const CImap4Response& response) {
  const CImap4Items* items = FetchItems(response);
  if (!items) return nullptr;
  const CImap4Item* header = FetchValueByPrefix(*items, "BODY[HEADER");
  const int64_t uid = NumberOf(FetchValue(*items, "UID"));
  if (!header || !header->IsText() || uid <= 0) return nullptr;
  auto entity = std::make_unique<CMimeEntity>();
  FeedMessageBytes(header->text, *entity);
  entity->SetSequenceNumber(int(NumberOf(&response.Items()[0])));
  entity->SetKey(std::to_string(uid));
  const int64_t size = NumberOf(FetchValue(*items, "RFC822.SIZE"));
  if (size >= 0) entity->SetSize(size > INT32_MAX ? INT32_MAX : int(size));
  const CImap4Item* flags = FetchValue(*items, "FLAGS");
  if (flags && flags->kind == CImap4Item::kList) entity->SetReadState(HasSeenFlag(*flags) ? 1 : 0);
  return entity;
}
