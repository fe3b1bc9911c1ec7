// A text setting; the text is kept as it is read.
#pragma once
#include <memory>

#include "base/profile_item.h"

// Holds both the default and the current text. Clone copies both, and Load replaces the current
// text with the stored one, or with the default when none is stored.
class CStringProfileItem : public CProfileItem {
 public:
  CStringProfileItem(const char* key, BOOL save, const char* def)
      : CProfileItem(key, save), m_default(def), m_value(def) {}

  void Load(CProfileStore& store) override;
  bool Save(CProfileStore& store, bool force) const override;
  std::unique_ptr<CProfileItem> Clone() const override {
    return std::make_unique<CStringProfileItem>(*this);
  }

  CString GetValue() const { return m_value; }
  void SetValue(const char* value) { m_value = value; }
  // Save compares the current text with this default.
  const CString& GetDefault() const { return m_default; }

 private:
  CString m_default;
  CString m_value;
};
