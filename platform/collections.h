// String and object collections in the style the system's code expects,
// over standard containers.
#pragma once
#include <list>
#include <vector>

#include "platform/cstring.h"

class CStringList {
 public:
  using iterator = std::list<CString>::iterator;
  using const_iterator = std::list<CString>::const_iterator;

  int GetCount() const { return static_cast<int>(items_.size()); }
  bool IsEmpty() const { return items_.empty(); }
  void AddTail(const CString& s) { items_.push_back(s); }
  void AddHead(const CString& s) { items_.push_front(s); }
  void RemoveAll() { items_.clear(); }
  CString& GetHead() { return items_.front(); }
  CString& GetTail() { return items_.back(); }
  const CString& GetHead() const { return items_.front(); }
  const CString& GetTail() const { return items_.back(); }
  CString RemoveHead() {
    CString s = items_.front();
    items_.pop_front();
    return s;
  }
  // True when an entry equals s byte for byte.
  bool Contains(const char* s) const {
    for (const CString& e : items_) {
      if (e == s) return true;
    }
    return false;
  }
  // The entry at a zero-based position (walks from the head).
  const CString& GetAt(int index) const {
    auto it = items_.begin();
    std::advance(it, index);
    return *it;
  }

  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  iterator erase(iterator it) { return items_.erase(it); }

 private:
  std::list<CString> items_;
};

class CStringArray {
 public:
  int GetSize() const { return static_cast<int>(items_.size()); }
  int GetCount() const { return GetSize(); }
  int GetUpperBound() const { return GetSize() - 1; }
  bool IsEmpty() const { return items_.empty(); }
  int Add(const CString& s) {
    items_.push_back(s);
    return GetSize() - 1;
  }
  const CString& GetAt(int i) const { return items_[size_t(i)]; }
  void SetAt(int i, const CString& s) { items_[size_t(i)] = s; }
  CString& operator[](int i) { return items_[size_t(i)]; }
  const CString& operator[](int i) const { return items_[size_t(i)]; }
  void InsertAt(int i, const CString& s) { items_.insert(items_.begin() + i, s); }
  void RemoveAt(int i, int count = 1) {
    items_.erase(items_.begin() + i, items_.begin() + i + count);
  }
  void RemoveAll() { items_.clear(); }
  void SetSize(int n) { items_.resize(size_t(n)); }

  std::vector<CString>::iterator begin() { return items_.begin(); }
  std::vector<CString>::iterator end() { return items_.end(); }
  std::vector<CString>::const_iterator begin() const { return items_.begin(); }
  std::vector<CString>::const_iterator end() const { return items_.end(); }

 private:
  std::vector<CString> items_;
};

// Base of objects kept in a CObArray; the array does not own its elements.
class CObject {
 public:
  virtual ~CObject() = default;
};

class CObArray {
 public:
  int GetSize() const { return static_cast<int>(items_.size()); }
  int GetCount() const { return GetSize(); }
  int GetUpperBound() const { return GetSize() - 1; }
  int Add(CObject* p) {
    items_.push_back(p);
    return GetSize() - 1;
  }
  CObject* GetAt(int i) const { return items_[size_t(i)]; }
  void SetAt(int i, CObject* p) { items_[size_t(i)] = p; }
  CObject*& operator[](int i) { return items_[size_t(i)]; }
  CObject* operator[](int i) const { return items_[size_t(i)]; }
  void InsertAt(int i, CObject* p) { items_.insert(items_.begin() + i, p); }
  void RemoveAt(int i, int count = 1) {
    items_.erase(items_.begin() + i, items_.begin() + i + count);
  }
  void RemoveAll() { items_.clear(); }

 private:
  std::vector<CObject*> items_;
};
