// Quoted-printable decoding (RFC 2045).
#pragma once
#include <cstddef>

#include "platform/types.h"

class CByteBuffer;

// Appends the bytes that length quoted-printable characters stand for: "=XX" (hex
// digits in either case) gives one byte, "=" CR LF nothing, any other "=" and
// every other character stand for themselves.
void QuotedPrintableDecode(const char* chars, int length, CByteBuffer& buffer);

// The same into out, which must hold length bytes; answers the bytes written.
size_t QuotedPrintableDecode(const char* chars, size_t length, BYTE* out);
