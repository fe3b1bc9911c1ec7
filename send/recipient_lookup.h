// The address-book lookup behind the recipient fields. A field entry in
// double quotes names a book and an entry ("\"[Shared]friends:Taro\"") and is
// replaced by that entry's address before the message goes out.
#pragma once
#include <memory>

#include "platform/cstring.h"

class CCommonInformation;
class CRequestLog;

class CRecipientLookup {
 public:
  virtual ~CRecipientLookup() = default;
  // True with the expansion in out (the token itself when it is no
  // reference); false when the reference cannot be resolved.
  virtual bool ExpandRecipient(const char* token, CString& out) = 0;
};

// The lookup of one send: the books the login user sees, found through the
// installation's shared settings. A book that cannot be read leaves a line in
// log, when one is given.
std::unique_ptr<CRecipientLookup> CreateRecipientLookup(const CCommonInformation& information,
                                                        const char* loginName,
                                                        CRequestLog* log = nullptr);
