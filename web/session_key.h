// The server key that seals the secrets of session records: 32 random bytes
// in <working folder>/session.key, made once and shared by the four modules.
// A sealed text is "v1:" and the base64 (URL alphabet, no padding) of the
// nonce and the authenticated cipher text, so it fits an ini value.
#pragma once
#include <sodium.h>

#include "platform/cstring.h"
#include "platform/types.h"

class CSessionKey {
 public:
  CSessionKey();
  ~CSessionKey();
  CSessionKey(const CSessionKey&) = delete;
  CSessionKey& operator=(const CSessionKey&) = delete;

  // Reads the key of the working folder, making it first when there is none.
  // FALSE when it cannot be read or made, or the file is not a key.
  BOOL Load(const char* workingFolder);
  BOOL IsLoaded() const { return m_bLoaded; }

  // The sealed form of the text; empty without a key.
  CString Seal(const CString& text) const;
  // FALSE when the text was not sealed by this key or was altered.
  BOOL Open(const char* sealed, CString& text) const;

 private:
  unsigned char m_key[crypto_secretbox_KEYBYTES];
  BOOL m_bLoaded = FALSE;
};
