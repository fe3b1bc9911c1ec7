// COutputFilterChain: the owner of a chain of output filters. Links are added
// from the destination towards the writer; the last one added on the path is
// the head that callers write to. Finish ends the chain; destruction only
// releases the links.
#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "mail/mime/output_filter.h"

class COutputFilterChain {
 public:
  // tail: where the chain ends; not owned, and not finished by this chain.
  explicit COutputFilterChain(COutputFilter* tail = nullptr) : m_head(tail) {}
  COutputFilterChain(const COutputFilterChain&) = delete;
  COutputFilterChain& operator=(const COutputFilterChain&) = delete;

  // A new link built as Filter(args...), which becomes the head (it is
  // normally built in front of Head()).
  template <typename Filter, typename... Args>
  Filter& Add(Args&&... args) {
    auto link = std::make_unique<Filter>(std::forward<Args>(args)...);
    Filter& added = *link;
    Push(std::move(link));
    return added;
  }
  // A link built elsewhere becomes the head; null adds nothing.
  void Push(std::unique_ptr<COutputFilter> link);

  // Where the text goes in: the last link added, or the tail.
  COutputFilter* Head() const { return m_head; }

  // Finishes every link, the last added first; false when any failed. Once.
  bool Finish();

 private:
  COutputFilter* m_head;
  std::vector<std::unique_ptr<COutputFilter>> m_links;  // in the order added
};
