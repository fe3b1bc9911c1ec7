// The fixed texts and bytes of BinHex 4.0 (RFC 1741), shared by its encoder
// and decoder.
#pragma once
#include "platform/types.h"

// Six-bit value v stands as kBinHexAlphabet[v].
inline constexpr char kBinHexAlphabet[] =
    "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
// The line a BinHex block begins with.
inline constexpr char kBinHexStartLine[] = "(This file must be converted with BinHex 4.0)";
// The run-length marker: 0x90 n repeats the last byte to n copies in all, 0x90 0
// is 0x90 itself.
inline constexpr BYTE kBinHexRunMarker = 0x90;
