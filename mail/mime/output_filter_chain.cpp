#include "mail/mime/output_filter_chain.h"

void COutputFilterChain::Push(std::unique_ptr<COutputFilter> link) {
  if (!link) return;
  m_head = link.get();
  m_links.push_back(std::move(link));
}

// Every link is finished even after a failure, so none keeps its rest.
bool COutputFilterChain::Finish() {
  bool ok = true;
  for (auto link = m_links.rbegin(); link != m_links.rend(); ++link) {
    if (!(*link)->Finish()) ok = false;
  }
  return ok;
}
