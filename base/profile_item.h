// One key of a settings set, with its built-in default. The typed kinds read
// their value through the store when the set defines them and write it back
// only when it differs from the default, so defaults never linger in files.
#pragma once
#include <memory>

#include "platform/cstring.h"
#include "platform/types.h"

class CProfileStore;

class CProfileItem {
 public:
  CProfileItem(const char* key, BOOL save) : m_strKey(key), m_bSave(save) {}
  virtual ~CProfileItem() = default;
  CProfileItem& operator=(const CProfileItem&) = delete;

  // Reads the value from the store's section.
  virtual void Load(CProfileStore& store) = 0;
  // Writes the value (or deletes the key when the value is the default);
  // does nothing and returns false unless force or the save flag is set.
  virtual bool Save(CProfileStore& store, bool force) const = 0;
  // A copy of the item, its value included.
  virtual std::unique_ptr<CProfileItem> Clone() const = 0;

  const CString& GetKey() const { return m_strKey; }
  BOOL GetSaveFlag() const { return m_bSave; }
  int GetIndex() const { return m_nIndex; }
  void SetIndex(int index) { m_nIndex = index; }
  // Whether Save writes the value.
  bool ShouldSave(bool force) const { return force || m_bSave; }

 protected:
  // Only a kind copies itself (Clone).
  CProfileItem(const CProfileItem&) = default;

 private:
  CString m_strKey;
  BOOL m_bSave;
  int m_nIndex = 0;
};
