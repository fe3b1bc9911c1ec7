#include "send/recipient_lookup.h"

namespace {

// No address books are read yet: every reference stays unresolved, and the
// send refuses it rather than passing a book reference on as an address.
class CNoAddressBooks : public CRecipientLookup {
 public:
  bool ExpandRecipient(const char*, CString&) override { return false; }
};

}  // namespace

std::unique_ptr<CRecipientLookup> CreateRecipientLookup(const CCommonInformation&, const char*) {
  return std::make_unique<CNoAddressBooks>();
}
