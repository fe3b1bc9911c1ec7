#include "mail/store/mailbox_selection.h"

#include "base/result_codes.h"

CMailboxSelection::CMailboxSelection(CMailStore* store, const char* name)
    : m_store(store), m_result(store ? store->OpenMailbox(name) : E_NOMAILBOX) {}

CMailboxSelection::~CMailboxSelection() {
  Release();
}

bool CMailboxSelection::IsSelected() const {
  return m_result == RESULT_SUCCESS;
}

// The root's own result is of no use to the caller: the work is done.
void CMailboxSelection::Release() {
  if (m_store && IsSelected()) m_store->OpenMailbox(nullptr);
  m_store = nullptr;
}
