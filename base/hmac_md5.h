// HMAC-MD5 (RFC 2104) for the session digest and the CRAM-MD5 login. Reentrant.
#pragma once
#include <cstddef>

#include "platform/types.h"

// HMAC-MD5 of the message keyed with the key, as 16 raw bytes.
void HmacMd5(BYTE out[16], const void* message, size_t messageLength, const void* key,
             size_t keyLength);

// The same as 32 lowercase hex digits and a NUL in `out` (33 bytes); returns `out`.
char* HmacMd5Hex(char out[33], const void* message, size_t messageLength, const void* key,
                 size_t keyLength);
