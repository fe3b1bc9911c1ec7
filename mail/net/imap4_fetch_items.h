// The parts of "* n FETCH (...)" responses the IMAP4 client reads: numbers,
// data items by name, message bytes as lines, and a message list entry.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "mail/net/imap4_reply.h"

class CMimeEntity;

// A number (UID, size, sequence number) below 2^32; -1 for anything else.
int64_t NumberOf(const CImap4Item* item);
// "* n FETCH (name value ...)": the item list, or null.
const CImap4Items* FetchItems(const CImap4Response& response);
// The value of a data item wherever it stands in the response.
const CImap4Item* FetchValue(const CImap4Items& items, const char* name);
// The value of the first item whose name begins so ("BODY[HEADER.FIELDS ...]").
const CImap4Item* FetchValueByPrefix(const CImap4Items& items, const char* prefix);
bool HasSeenFlag(const CImap4Item& flags);
// Message bytes as lines, CR LF or LF ended.
void FeedMessageBytes(const std::string& bytes, CMimeEntity& entity);
// One entry of the message list, or null for a response without its header.
std::unique_ptr<CMimeEntity> MakeListEntry(const CImap4Response& response);
