// String and object collections in the style the system's code expects,
// over standard containers.
#pragma once
#include <list>
#include <vector>

#include "platform/cstring.h"

// A linked list of strings held by value; iterators and references stay valid when other entries
// are added or erased.
class CStringList {
 public:
  using iterator = std::list<CString>::iterator;
  using const_iterator = std::list<CString>::const_iterator;

  int GetCount() const { return static_cast<int>(m_items.size()); }
  bool IsEmpty() const { return m_items.empty(); }
  void AddTail(const CString& s) { m_items.push_back(s); }
  void AddHead(const CString& s) { m_items.push_front(s); }
  void RemoveAll() { m_items.clear(); }
  // Head and tail access, and RemoveHead, require a non-empty list.
  CString& GetHead() { return m_items.front(); }
  CString& GetTail() { return m_items.back(); }
  const CString& GetHead() const { return m_items.front(); }
  const CString& GetTail() const { return m_items.back(); }
  // Returns a copy, since pop_front destroys the front entry before the return.
  CString RemoveHead() {
    CString s = m_items.front();
    m_items.pop_front();
    return s;
  }
  // True when an entry equals s byte for byte.
  bool Contains(const char* s) const {
    for (const CString& e : m_items) {
      if (e == s) return true;
    }
    return false;
  }
  // The entry at a zero-based position (walks from the head).
  const CString& GetAt(int index) const {
    auto it = m_items.begin();
    // Linear in index; index must lie in 0..GetCount()-1, since advancing past the end is
    // undefined.
    std::advance(it, index);
    return *it;
  }

  iterator begin() { return m_items.begin(); }
  iterator end() { return m_items.end(); }
  const_iterator begin() const { return m_items.begin(); }
  const_iterator end() const { return m_items.end(); }
  // Returns the iterator after the erased entry, so a loop can erase as it walks.
  iterator erase(iterator it) { return m_items.erase(it); }

 private:
  std::list<CString> m_items;
};

// A vector of strings by value, indexed by int. Positions shift on insert and remove, and
// references may not survive growth.
class CStringArray {
 public:
  int GetSize() const { return static_cast<int>(m_items.size()); }
  int GetCount() const { return GetSize(); }
  // This is -1 for an empty array, so a loop up to it runs zero times.
  int GetUpperBound() const { return GetSize() - 1; }
  bool IsEmpty() const { return m_items.empty(); }
  int Add(const CString& s) {
    m_items.push_back(s);
    return GetSize() - 1;
  }
  // i must be in 0..GetUpperBound(); no accessor checks bounds.
  const CString& GetAt(int i) const { return m_items[size_t(i)]; }
  void SetAt(int i, const CString& s) { m_items[size_t(i)] = s; }
  CString& operator[](int i) { return m_items[size_t(i)]; }
  const CString& operator[](int i) const { return m_items[size_t(i)]; }
  // i may equal GetSize() to append; later entries move up one.
  void InsertAt(int i, const CString& s) { m_items.insert(m_items.begin() + i, s); }
  // Removes count entries starting at i; i + count must not pass GetSize().
  void RemoveAt(int i, int count = 1) {
    m_items.erase(m_items.begin() + i, m_items.begin() + i + count);
  }
  void RemoveAll() { m_items.clear(); }
  // Growing adds default strings; shrinking drops entries from the end.
  void SetSize(int n) { m_items.resize(size_t(n)); }

  std::vector<CString>::iterator begin() { return m_items.begin(); }
  std::vector<CString>::iterator end() { return m_items.end(); }
  std::vector<CString>::const_iterator begin() const { return m_items.begin(); }
  std::vector<CString>::const_iterator end() const { return m_items.end(); }

 private:
  std::vector<CString> m_items;
};

// Base of objects kept in a CObArray; the array does not own its elements.
class CObject {
 public:
  // Virtual so that an owner can delete a derived object through a CObject pointer.
  virtual ~CObject() = default;
};

// A vector of CObject pointers. RemoveAll, RemoveAt and SetAt drop pointers without deleting them,
// so the caller deletes the objects.
class CObArray {
 public:
  int GetSize() const { return static_cast<int>(m_items.size()); }
  int GetCount() const { return GetSize(); }
  int GetUpperBound() const { return GetSize() - 1; }
  int Add(CObject* p) {
    m_items.push_back(p);
    return GetSize() - 1;
  }
  CObject* GetAt(int i) const { return m_items[size_t(i)]; }
  void SetAt(int i, CObject* p) { m_items[size_t(i)] = p; }
  CObject*& operator[](int i) { return m_items[size_t(i)]; }
  CObject* operator[](int i) const { return m_items[size_t(i)]; }
  void InsertAt(int i, CObject* p) { m_items.insert(m_items.begin() + i, p); }
  void RemoveAt(int i, int count = 1) {
    m_items.erase(m_items.begin() + i, m_items.begin() + i + count);
  }
  void RemoveAll() { m_items.clear(); }

 private:
  std::vector<CObject*> m_items;
};
