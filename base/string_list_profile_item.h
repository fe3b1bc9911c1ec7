// A list of texts kept as a count under the bare key and one entry per
// position under the key followed by the position (Title0, Title1, ...).
#pragma once
#include <memory>

#include "base/profile_item.h"
#include "platform/collections.h"

class CStringListProfileItem : public CProfileItem {
 public:
  // No stored count above this is believed: a damaged file must not make a
  // set read millions of keys.
  static constexpr int kMaxReadCount = 10000;

  // maxCount limits the entries written (0: no limit).
  CStringListProfileItem(const char* key, BOOL save, int maxCount)
      : CProfileItem(key, save), m_nMaxCount(maxCount) {}

  void Load(CProfileStore& store) override;
  bool Save(CProfileStore& store, bool force) const override;
  std::unique_ptr<CProfileItem> Clone() const override {
    return std::make_unique<CStringListProfileItem>(*this);
  }

  const CStringList& GetValue() const { return m_list; }
  CStringList& GetList() { return m_list; }
  void SetValue(const CStringList& list) { m_list = list; }
  int GetMaxCount() const { return m_nMaxCount; }

 private:
  CString EntryKey(int n) const;

  int m_nMaxCount;
  CStringList m_list;
};
