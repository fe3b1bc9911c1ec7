// The texts of the result codes: section Messages of a message.ini, each key
// falling back to its built-in Japanese (Shift_JIS) text.
#pragma once
#include "base/profile_store.h"
#include "base/result_codes.h"
#include "platform/cstring.h"

class CMessageProfile : public CProfileStore {
 public:
  // Reads every code's text from the file at path (a missing file gives the
  // built-in texts). The file is never written.
  explicit CMessageProfile(const char* path);

  // The text of a code 2 to 64; empty for any other code.
  void GetMessageText(int code, CString& text) const;

  // The built-in text of a code; "" for a code without one, so callers never
  // get a null pointer.
  static const char* GetDefaultText(int code);
  // The message.ini key of a code; "" for a code without one.
  static const char* GetMessageKey(int code);

 private:
  int m_nItemIndex[kLastResultCode + 1] = {};
};
