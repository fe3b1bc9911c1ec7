// A 32-bit long setting, read by the atol rule.
#pragma once
#include <memory>

#include "base/profile_item.h"

// A LONG setting that keeps its default beside the current value, so Save can report whether the
// two differ.
class CLongProfileItem : public CProfileItem {
 public:
  // The value equals the default until Load reads the store.
  CLongProfileItem(const char* key, BOOL save, LONG def)
      : CProfileItem(key, save), m_default(def), m_value(def) {}

  void Load(CProfileStore& store) override;
  bool Save(CProfileStore& store, bool force) const override;
  // A copy that carries the current value and the default.
  std::unique_ptr<CProfileItem> Clone() const override {
    return std::make_unique<CLongProfileItem>(*this);
  }

  LONG GetValue() const { return m_value; }
  void SetValue(LONG value) { m_value = value; }
  LONG GetDefault() const { return m_default; }

 private:
  LONG m_default;
  LONG m_value;
};
