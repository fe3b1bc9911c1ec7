/*
 * Reads and writes one user's session record as seven string items in a single profile section,
 * and seals or opens its AgentKey item with a session key. The constructor binds the file and
 * defines the items in kItems order, storing each item's handle in m_nIndex; every getter and
 * SetValue goes through that index. DecodeAgentKey and SetAgentKey keep the two times, the session
 * value and the password as decoded members, which ForgetDecoded clears and the destructor wipes.
 * SaveRecord writes all items back in one rewrite.
 */
#include "web/access_profile.h"

#include <sodium.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/profile_item_table.h"
#include "base/string_profile_item.h"
#include "platform/decimal.h"
#include "platform/file_system.h"
#include "platform/profile.h"
#include "web/session_key.h"

namespace {

using D = ProfileItemDef;

const char kSection[] = "Information";

// The order must match the Item enum, since m_nIndex and SaveRecord use enum values as positions
// in this table.
const ProfileItemDef kItems[CAccessProfile::kItemCount] = {
    {D::kString, "LoginTime", 0, ""},    {D::kString, "AccessTime", 0, ""},
    {D::kString, "UserName", 0, ""},     {D::kString, "AgentKey", 0, ""},
    {D::kString, "HostAddress", 0, ""},  {D::kString, "BrowserName", 0, ""},
    {D::kString, "DigestString", 0, ""},
};

// Overwrites the bytes in place before clearing, so the secret is not merely marked empty.
void Wipe(CString& text) {
  std::string& bytes = text.str();
  if (!bytes.empty()) sodium_memzero(&bytes[0], bytes.size());
  bytes.clear();
}

// A decimal number of seconds followed by the given separator.
bool ParseTime(const char*& p, char separator, int64_t& value) {
  // Only bare digits count: no leading blanks, no sign, and an overflowing number fails instead of
  // saturating.
  decimal::Rules rules;
  rules.leadingBlanks = false;
  rules.sign = false;
  rules.saturate = false;
  const char* end = nullptr;
  int64_t n = 0;
  // A number not followed directly by separator is refused and p stays where it was; for
  // "12,34,v:pw" the first call reads 12 and moves p to "34,v:pw".
  if (!decimal::Parse(p, rules, &n, &end) || *end != separator) return false;
  value = n;
  p = end + 1;
  return true;
}

}  // namespace

CAccessProfile::CAccessProfile(const char* path) {
  Reset();
  Open(path, true);
  SetSection(kSection);
  DefineProfileItems(*this, kItems, kItemCount, m_nIndex);
}

CAccessProfile::~CAccessProfile() {
  ForgetDecoded();
}

void CAccessProfile::SetValue(Item item, const char* value) {
  // Does nothing when the item is not a string item.
  if (auto* text = dynamic_cast<CStringProfileItem*>(EditItem(m_nIndex[item]))) {
    text->SetValue(value);
  }
}

// Only the password is zeroed; the session value is just emptied.
void CAccessProfile::ForgetDecoded() {
  m_nLoginTime = 0;
  m_nAccessTime = 0;
  m_strSessionValue.Empty();
  Wipe(m_strPassword);
}

bool CAccessProfile::DecodeAgentKey(const CSessionKey& key) {
  ForgetDecoded();
  CString text;
  if (!key.Open(GetAgentKey(), text)) return false;
  const char* p = text.c_str();
  int64_t login = 0, access = 0;
  const char* colon = std::strchr(p, ':');
  // colon is the first ':' of the whole text, so both times and a non-empty session value must
  // come before it: "100,200,abc:pw" gives 100, 200, "abc" and "pw", while "100,200,:pw" fails
  // because p reaches colon.
  bool ok = colon && ParseTime(p, ',', login) && ParseTime(p, ',', access) && p < colon;
  if (ok) {
    m_nLoginTime = login;
    m_nAccessTime = access;
    m_strSessionValue = CString(p, int(colon - p));
    m_strPassword = CString(colon + 1);
  }
  // The plain text is wiped whether decoding succeeded or not.
  Wipe(text);
  return ok ? true : false;
}

bool CAccessProfile::SetAgentKey(const CSessionKey& key, const char* password, int64_t loginTime,
                                 int64_t accessTime, const char* sessionValue) {
  // The arguments may be our own decoded values, which are cleared first.
  CString keptPassword(password);
  CString keptValue(sessionValue);
  ForgetDecoded();
  CString text;
  // For times 100 and 200, value "abc" and password "pw" this gives "100,200,abc:pw", the form
  // DecodeAgentKey reads back.
  text.Format("%lld,%lld,%s:%s", static_cast<long long>(loginTime),
              static_cast<long long>(accessTime), keptValue.c_str(), keptPassword.c_str());
  CString sealed = key.Seal(text);
  Wipe(text);
  // An empty seal means failure: AgentKey stays unchanged and the decoded members stay cleared.
  if (sealed.IsEmpty()) {
    Wipe(keptPassword);
    return false;
  }
  SetValue(kAgentKey, sealed);
  m_nLoginTime = loginTime;
  m_nAccessTime = accessTime;
  m_strSessionValue = keptValue;
  m_strPassword = keptPassword;
  Wipe(keptPassword);
  return true;
}

bool CAccessProfile::SaveRecord() {
  ProfileKeyValue entries[kItemCount];
  // The strings are kept here until the write, because entries only point into them.
  CString values[kItemCount];
  for (int n = 0; n < kItemCount; ++n) {
    values[n] = GetStringValue(m_nIndex[n]);
    // DigestString is never written, and an empty value is passed as null so its key is left out.
    bool keep = n != kDigestString && !values[n].IsEmpty();
    entries[n] = {kItems[n].key, keep ? values[n].c_str() : nullptr};
  }
  if (!WriteProfileStrings(GetPath(), kSection, entries, kItemCount)) return false;
  // The rewrite keeps the file's mode; the record is private whatever it was.
  return chmod(fsys::ToDiskPath(GetPath()).c_str(), fsys::FileMode(fsys::Visibility::kPrivate)) ==
         0;
}
