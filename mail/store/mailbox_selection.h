// CMailboxSelection: a mailbox of a store selected for one scope. The store
// root is selected again when the scope ends, on every way out, so that no
// request leaves its store inside a mailbox. A selection that failed leaves
// the store as it was and selects nothing on the way out.
#pragma once
#include "mail/store/mail_store.h"

class CMailboxSelection {
 public:
  // Selects name (empty: the store root); a null store is a mailbox that
  // cannot be opened (13).
  CMailboxSelection(CMailStore* store, const char* name);
  ~CMailboxSelection();
  CMailboxSelection(const CMailboxSelection&) = delete;
  CMailboxSelection& operator=(const CMailboxSelection&) = delete;

  bool IsSelected() const;
  // The store's code for the selection.
  int GetResult() const { return m_result; }
  // Selects the root now instead of at the end of the scope; only once.
  void Release();

 private:
  CMailStore* m_store;
  int m_result;
};
