// MD5 message digest (RFC 1321), reentrant: all state lives in the caller's context.
// Lengths are size_t so any input is digested whole, however long.
#pragma once
#include <cstddef>

#include "platform/types.h"

struct Md5Context {
  DWORD state[4];   // chaining words A, B, C, D
  DWORD count[2];   // bits hashed so far, low half first
  BYTE buffer[64];  // the partial block
};

void Md5Init(Md5Context* context);
void Md5Update(Md5Context* context, const void* bytes, size_t length);
// Pads, stores the 16-byte digest in `out` and wipes the context.
void Md5Final(Md5Context* context, BYTE out[16]);

// Writes the 16 digest bytes as 32 lowercase hex digits and a NUL into `out` (33 bytes).
char* Md5DigestToHex(char out[33], const BYTE digest[16]);

// MD5 of the bytes as 32 lowercase hex digits and a NUL; returns `out`.
char* Md5Hex(char out[33], const void* bytes, size_t length);
