#include "base/profile_store.h"

#include <cstdint>

#include "base/bad_setting.h"
#include "base/string_profile_item.h"
#include "platform/decimal.h"
#include "platform/profile.h"

namespace {

// The "%u" scan: leading blanks, a sign, at least one digit; a minus wraps as
// the C library's does. Too many digits give the 32-bit limit, as the C
// library's range error does, whatever the sign.
bool ParseUnsigned32(const char* s, UINT& value) {
  int64_t n = 0;
  if (!decimal::Parse(s, decimal::Rules(), &n)) return false;
  if (n > int64_t(UINT32_MAX) || n < -int64_t(UINT32_MAX)) {
    value = UINT32_MAX;
  } else {
    value = n < 0 ? UINT(0u - UINT(-n)) : UINT(n);
  }
  return true;
}

CString Decimal(int32_t n) {
  CString s;
  s.Format("%d", n);
  return s;
}

}  // namespace

CProfileStore::~CProfileStore() {
  m_items.reset();
  if (m_bWritten && m_bIniMode) FlushProfile(m_strPath);
}

void CProfileStore::Reset() {
  m_items.reset();
  m_nItemCount = 0;
  m_bSaveAll = FALSE;
  m_bIniMode = FALSE;
  m_bWritten = FALSE;
}

void CProfileStore::Open(const char* path, BOOL iniMode) {
  m_strPath = path;
  m_bIniMode = iniMode;
  m_bWritten = FALSE;
  if (!iniMode) m_strCompany = "Korvalent";
}

void CProfileStore::BeginReadOnce() {
  if (m_bIniMode && !m_strPath.IsEmpty())
    m_snapshot = std::make_unique<CProfileSnapshot>(m_strPath);
  m_bFoundFile = m_snapshot && m_snapshot->HasFile();
}

CString CProfileStore::ReadValue(const char* section, const char* key, const char* def) const {
  if (!m_bIniMode || m_strPath.IsEmpty()) return CString(def);
  if (!m_snapshot) return GetProfileString(m_strPath, section, key, def, kProfileValueMax);
  CString value;
  if (m_snapshot->Find(section, key, value, kProfileValueMax)) return value;
  // No file to read: the default, cut as any value is.
  return GetProfileString(nullptr, section, key, def, kProfileValueMax);
}

BOOL CProfileStore::WriteValue(const char* section, const char* key, const char* value) {
  if (!m_bIniMode || m_strPath.IsEmpty()) return FALSE;
  // What is read after a write must see it.
  m_snapshot.reset();
  return WriteProfileString(m_strPath, section, key, value);
}

int CProfileStore::GetInt(const char* key, int def) const {
  return GetLong(key, def);
}

UINT CProfileStore::GetUInt(const char* key, UINT def) const {
  CString text;
  text.Format("%u", def);
  CString read = ReadValue(m_strSection, key, text);
  UINT value = def;
  if (IsWholeNumber(read) && ParseUnsigned32(read, value)) return value;
  if (!read.IsEmpty()) ReportBadValue(key, read, text);
  return def;
}

bool CProfileStore::GetBool(const char* key, bool def) const {
  const char* defText = def ? "TRUE" : "FALSE";
  CString text = ReadValue(m_strSection, key, defText);
  if (text.CompareNoCase("FALSE") == 0) return false;
  if (text.CompareNoCase("TRUE") == 0) return true;
  if (!text.IsEmpty()) ReportBadValue(key, text, defText);
  return def;
}

// A number with anything but blanks around it ("abc", "60min") is no number:
// read by the C library's rule it would give 0 or a part of itself, and 0
// turns some protections off (LoginTimeout=0: sessions never expire).
LONG CProfileStore::GetLong(const char* key, LONG def) const {
  CString read = ReadValue(m_strSection, key, Decimal(def));
  if (IsWholeNumber(read)) return decimal::ToInt32(read);
  if (!read.IsEmpty()) ReportBadValue(key, read, Decimal(def));
  return def;
}

bool CProfileStore::IsWholeNumber(const char* text) {
  decimal::Rules rules;
  rules.wholeText = true;
  int64_t ignored = 0;
  const char* end = nullptr;
  if (decimal::Parse(text, rules, &ignored, &end)) return true;
  // Blanks after the digits are still the number.
  if (!decimal::Parse(text, decimal::Rules(), &ignored, &end)) return false;
  while (*end == ' ' || *end == '\t') ++end;
  return *end == '\0';
}

void CProfileStore::ReportBadValue(const char* key, const char* value, const char* fallback) const {
  // A store that reads no file (a copy, a test's defaults) has nothing to name.
  if (!m_bIniMode || m_strPath.IsEmpty()) return;
  ReportBadSetting(m_strPath, m_strSection, key, value, fallback);
}

CString CProfileStore::GetString(const char* key, const char* def) const {
  return ReadValue(m_strSection, key, def);
}

BOOL CProfileStore::WriteInt(const char* key, int value, bool write) {
  return WriteString(key, Decimal(value), write);
}

BOOL CProfileStore::WriteUInt(const char* key, UINT value, bool write) {
  CString text;
  text.Format("%u", value);
  return WriteString(key, text, write);
}

BOOL CProfileStore::WriteBool(const char* key, bool value, bool write) {
  return WriteString(key, value ? "TRUE" : "FALSE", write);
}

BOOL CProfileStore::WriteLong(const char* key, LONG value, bool write) {
  return WriteString(key, Decimal(value), write);
}

BOOL CProfileStore::WriteString(const char* key, const char* value, bool write) {
  return WriteValue(m_strSection, key, write ? value : nullptr);
}

int CProfileStore::DefineItem(std::unique_ptr<CProfileItem> item) {
  int index = m_nItemCount++;
  item->SetIndex(index);
  item->Load(*this);
  OwnItems().push_back(std::move(item));
  return index;
}

CProfileStore::ItemList& CProfileStore::OwnItems() {
  // A set that holds the only reference may change its items in place.
  if (!m_items || m_items.use_count() > 1) {
    auto own = std::make_shared<ItemList>();
    if (m_items) {
      own->reserve(m_items->size());
      for (const auto& item : *m_items) own->push_back(item->Clone());
    }
    m_items = own;
    return *own;
  }
  return const_cast<ItemList&>(*m_items);
}

void CProfileStore::UseSharedItems(std::shared_ptr<const ItemList> items) {
  m_nItemCount = items ? int(items->size()) : 0;
  m_items = std::move(items);
}

const CProfileItem* CProfileStore::GetItem(int index) const {
  if (!m_items || index < 0 || size_t(index) >= m_items->size()) return nullptr;
  return (*m_items)[size_t(index)].get();
}

CProfileItem* CProfileStore::EditItem(int index) {
  if (!GetItem(index)) return nullptr;
  return OwnItems()[size_t(index)].get();
}

CString CProfileStore::GetStringValue(int index) const {
  auto* item = dynamic_cast<const CStringProfileItem*>(GetItem(index));
  return item ? item->GetValue() : CString();
}

bool CProfileStore::SaveItems(bool force) {
  if (!m_items) return true;
  bool saved = true;
  for (const auto& item : *m_items) {
    if (item->ShouldSave(force) && !item->Save(*this, force)) saved = false;
  }
  return saved;
}

bool CProfileStore::Save() {
  const bool saved = SaveItems(m_bSaveAll);
  m_bWritten = TRUE;
  return saved;
}
