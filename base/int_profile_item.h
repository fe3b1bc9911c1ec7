// An int setting, read by the atoi rule.
#pragma once
#include <memory>

#include "base/profile_item.h"

// An integer setting that keeps its default beside the current value, so Save can report whether
// the two differ.
class CIntProfileItem : public CProfileItem {
 public:
  // The value equals the default until Load reads the store.
  CIntProfileItem(const char* key, BOOL save, int def)
      : CProfileItem(key, save), m_default(def), m_value(def) {}

  void Load(CProfileStore& store) override;
  bool Save(CProfileStore& store, bool force) const override;
  // A copy that carries the current value and the default.
  std::unique_ptr<CProfileItem> Clone() const override {
    return std::make_unique<CIntProfileItem>(*this);
  }

  int GetValue() const { return m_value; }
  void SetValue(int value) { m_value = value; }
  int GetDefault() const { return m_default; }

 private:
  int m_default;
  int m_value;
};
