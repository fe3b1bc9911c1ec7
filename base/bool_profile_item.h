// A TRUE/FALSE setting; any other text keeps the default.
#pragma once
#include <memory>

#include "base/profile_item.h"

class CBoolProfileItem : public CProfileItem {
 public:
  // The value starts equal to the default, so an item that is never loaded reads as def.
  CBoolProfileItem(const char* key, BOOL save, BOOL def)
      : CProfileItem(key, save), m_default(def), m_value(def) {}

  void Load(CProfileStore& store) override;
  bool Save(CProfileStore& store, bool force) const override;
  std::unique_ptr<CProfileItem> Clone() const override {
    return std::make_unique<CBoolProfileItem>(*this);
  }

  BOOL GetValue() const { return m_value; }
  // This changes only the object; the store sees the new value when Save is called.
  void SetValue(BOOL value) { m_value = value; }
  BOOL GetDefault() const { return m_default; }

 private:
  BOOL m_default;
  BOOL m_value;
};
