// The key of a POP3 message in the local inbox: the server's unique id (or
// its Message-Id without UIDL), made safe to name the message file. Bytes a
// file name cannot hold, and '%' itself, become "%XX", so two different ids
// never share a key and every id can be kept, whatever the server sends.
#pragma once
#include <string>
#include <unordered_map>

#include "platform/cstring.h"

CString MakePop3Key(const char* serverId);

// The keys of one walk over the server's listing. A server may give two
// messages one id (a repeated UIDL, or one Message-Id without UIDL); each
// later one gets a key of its own, "<key>%%2", "<key>%%3", ... ("%%" never
// occurs in a key made above), so that it is fetched, kept and deleted as
// itself and never taken for the message saved under the first.
class CPop3ListingKeys {
 public:
  CString Distinct(const CString& key);

 private:
  std::unordered_map<std::string, int> m_seen;
};
