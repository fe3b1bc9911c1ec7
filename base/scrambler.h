// The string scrambler: turns a text into printable characters and back. It keeps the
// session password out of plain sight in access.ini and, on request, the strings of the
// message cache and the address books. It hides; it does not encrypt.
#pragma once
#include <ctime>

#include "base/byte_buffer.h"
#include "platform/types.h"

// With `encode` set, scrambles the NUL-terminated text; with it clear, unscrambles a
// scrambled text. The buffer is cleared first and receives the result and a NUL; the
// returned pointer is the buffer's data. Never fails.
const char* ScrambleText(CByteBuffer& out, const char* text, bool encode);

// Scrambles with a given seed instead of one taken from the clock.
const char* ScrambleTextWithSeed(CByteBuffer& out, const char* text, WORD seed);

// The 16-bit seed for a moment (seconds since 1970).
WORD ScrambleSeedFromTime(time_t now);
