// An unsigned setting; text that does not scan keeps the default.
#pragma once
#include <memory>

#include "base/profile_item.h"

class CUIntProfileItem : public CProfileItem {
 public:
  // The value starts at the default, so before Load GetValue gives def.
  CUIntProfileItem(const char* key, BOOL save, UINT def)
      : CProfileItem(key, save), m_default(def), m_value(def) {}

  void Load(CProfileStore& store) override;
  bool Save(CProfileStore& store, bool force) const override;
  // The copy keeps both the value and the default, so its Save compares against the same default.
  std::unique_ptr<CProfileItem> Clone() const override {
    return std::make_unique<CUIntProfileItem>(*this);
  }

  UINT GetValue() const { return m_value; }
  void SetValue(UINT value) { m_value = value; }
  UINT GetDefault() const { return m_default; }

 private:
  UINT m_default;
  UINT m_value;
};
