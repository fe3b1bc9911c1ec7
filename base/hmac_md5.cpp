/*
 * Computes HMAC-MD5 with the MD5 context functions. The key is brought to one 64-byte block, XORed
 * with the inner pad and hashed ahead of the message, and that digest is hashed again behind the
 * key XORed with the outer pad. Every buffer derived from the key is wiped before return.
 */
#include "base/hmac_md5.h"

#include <cstring>

#include "base/md5.h"

namespace {

const size_t kBlockSize = 64;

// Wipes key material, in a way the compiler cannot drop as a dead store.
void Wipe(void* p, size_t n) {
  volatile BYTE* bytes = static_cast<volatile BYTE*>(p);
  for (size_t i = 0; i < n; ++i) bytes[i] = 0;
}

void HashPaddedKey(Md5Context* context, const BYTE paddedKey[kBlockSize], BYTE pad) {
  BYTE block[kBlockSize];
  // The context is left primed with this block, so the caller's next Md5Update continues the same
  // hash.
  for (size_t i = 0; i < kBlockSize; ++i) block[i] = paddedKey[i] ^ pad;
  Md5Init(context);
  Md5Update(context, block, kBlockSize);
  Wipe(block, sizeof(block));
}

}  // namespace

void HmacMd5(BYTE out[16], const void* message, size_t messageLength, const void* key,
             size_t keyLength) {
  // The key, zero-padded to one block; a longer key is replaced by its digest.
  BYTE paddedKey[kBlockSize] = {0};
  // A key over 64 bytes is first replaced by its 16-byte digest, and the rest of paddedKey stays
  // zero.
  if (keyLength > kBlockSize) {
    Md5Context keyContext;
    Md5Init(&keyContext);
    Md5Update(&keyContext, key, keyLength);
    Md5Final(&keyContext, paddedKey);
  } else if (keyLength > 0) {
    memcpy(paddedKey, key, keyLength);
  }

  Md5Context context;
  BYTE innerDigest[16];
  HashPaddedKey(&context, paddedKey, 0x36);
  Md5Update(&context, message, messageLength);
  Md5Final(&context, innerDigest);

  // The same context can be reused because HashPaddedKey calls Md5Init again, and Md5Final has
  // already wiped the inner state.
  HashPaddedKey(&context, paddedKey, 0x5c);
  Md5Update(&context, innerDigest, sizeof(innerDigest));
  Md5Final(&context, out);

  Wipe(paddedKey, sizeof(paddedKey));
  Wipe(innerDigest, sizeof(innerDigest));
}

char* HmacMd5Hex(char out[33], const void* message, size_t messageLength, const void* key,
                 size_t keyLength) {
  BYTE digest[16];
  HmacMd5(digest, message, messageLength, key, keyLength);
  Md5DigestToHex(out, digest);
  Wipe(digest, sizeof(digest));
  return out;
}
