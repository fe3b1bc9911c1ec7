// A settings set: one section of one ini file, made of typed items that are
// read when they are defined. The sets of the system derive from it and keep
// the index of each of their items.
#pragma once
#include <memory>
#include <vector>

#include "base/profile_item.h"
#include "platform/cstring.h"
#include "platform/profile.h"
#include "platform/types.h"

class CProfileStore {
 public:
  CProfileStore() { Reset(); }
  virtual ~CProfileStore();
  CProfileStore(const CProfileStore&) = delete;
  CProfileStore& operator=(const CProfileStore&) = delete;

  // Unbinds the store and drops its items.
  void Reset();
  // Binds the store to an ini file (ini mode TRUE). Registry mode is not
  // built: a store opened without ini mode reads defaults and writes nothing.
  void Open(const char* path, BOOL iniMode);
  void SetSection(const char* section) { m_strSection = section; }
  const CString& GetPath() const { return m_strPath; }
  const CString& GetSection() const { return m_strSection; }

  // Between the two, reads come from one reading of the bound file (see
  // CReadOnce); writes end it.
  void BeginReadOnce();
  void EndReadOnce() { m_snapshot.reset(); }

  // Raw access to any section of the bound file. A null default reads as "".
  CString ReadValue(const char* section, const char* key, const char* def) const;
  // A null value deletes the key, a null key the section.
  BOOL WriteValue(const char* section, const char* key, const char* value);

  // Typed reads of the store's section.
  int GetInt(const char* key, int def) const;
  UINT GetUInt(const char* key, UINT def) const;
  bool GetBool(const char* key, bool def) const;
  LONG GetLong(const char* key, LONG def) const;
  CString GetString(const char* key, const char* def) const;
  // Reports a value of the store's section that does not parse or names
  // nothing, with the value used instead (see bad_setting.h).
  void ReportBadValue(const char* key, const char* value, const char* fallback) const;

  // Typed writes: with write false the key is deleted instead.
  BOOL WriteInt(const char* key, int value, bool write);
  BOOL WriteUInt(const char* key, UINT value, bool write);
  BOOL WriteBool(const char* key, bool value, bool write);
  BOOL WriteLong(const char* key, LONG value, bool write);
  BOOL WriteString(const char* key, const char* value, bool write);

  // Defines an item: it gets the next index, is read at once and appended.
  // Returns the index, which the set keeps for the item's key.
  int DefineItem(std::unique_ptr<CProfileItem> item);
  // The item at an index, or null when there is none.
  const CProfileItem* GetItem(int index) const;
  // The same, to be changed: items shared with other sets are copied first.
  CProfileItem* EditItem(int index);
  int GetItemCount() const { return m_nItemCount; }

  // Items as read from one version of a file, shared read-only by every set
  // that reads the same version (profile_item_table.h keeps them).
  typedef std::vector<std::unique_ptr<CProfileItem>> ItemList;
  std::shared_ptr<const ItemList> ShareItems() const { return m_items; }
  // Takes shared items in place of the set's own (none defined yet).
  void UseSharedItems(std::shared_ptr<const ItemList> items);
  // The values the set reads in a CReadOnce scope; null when no file is read.
  const CProfileSnapshot* GetSnapshot() const { return m_snapshot.get(); }
  // Whether the last CReadOnce scope found the bound file to read: a set
  // made only to be read needs no other look for it.
  bool FoundFile() const { return m_bFoundFile; }
  // A copy of the value of the string item at an index ("" for any other).
  CString GetStringValue(int index) const;

  // Both false when a value that was to be written could not be.
  bool SaveItems(bool force);
  bool Save();

 private:
  // The items, copied first when another set shares them.
  ItemList& OwnItems();

  // Digits with an optional sign, blanks around them and nothing else.
  static bool IsWholeNumber(const char* text);

  int m_nItemCount;
  BOOL m_bSaveAll;
  BOOL m_bIniMode;
  BOOL m_bWritten;
  CString m_strCompany;
  CString m_strPath;
  CString m_strSection;
  // Shared with other sets until one is changed (EditItem, DefineItem).
  std::shared_ptr<const ItemList> m_items;
  std::unique_ptr<CProfileSnapshot> m_snapshot;
  bool m_bFoundFile = false;
};

// Reads of a store, for the scope's life, see the bound file as read once.
class CReadOnce {
 public:
  explicit CReadOnce(CProfileStore& store) : m_store(store) { m_store.BeginReadOnce(); }
  ~CReadOnce() { m_store.EndReadOnce(); }
  CReadOnce(const CReadOnce&) = delete;
  CReadOnce& operator=(const CReadOnce&) = delete;

 private:
  CProfileStore& m_store;
};
