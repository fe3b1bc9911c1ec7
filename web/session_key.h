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
  // false when it cannot be read or made, or the file is not a key. A key
  // read before is taken from memory while its file keeps its version.
  bool Load(const char* workingFolder);
  bool IsLoaded() const { return m_bLoaded; }

  // The sealed form of the text; empty without a key.
  CString Seal(const CString& text) const;
  // false when the text was not sealed by this key or was altered.
  bool Open(const char* sealed, CString& text) const;

 private:
  unsigned char m_key[crypto_secretbox_KEYBYTES];
  bool m_bLoaded = false;
};
