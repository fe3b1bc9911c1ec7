// The xxencode alphabet, shared by its encoder and decoder: six-bit value v
// stands as kXxAlphabet[v].
#pragma once

inline constexpr char kXxAlphabet[] =
    "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
