// MD5 as RFC 1321 describes it, written for clarity over the 64 fixed steps.
#include "base/md5.h"

#include <cstring>

namespace {

// Per-step left rotations, four per round.
const int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// floor(abs(sin(i + 1)) * 2^32) for i = 0..63.
const DWORD kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// n is between 4 and 23 here (kShift), so neither shift reaches 0 or 32.
inline DWORD RotateLeft(DWORD x, int n) {
  return (x << n) | (x >> (32 - n));
}

// Words are read little-endian whatever the host's byte order.
inline DWORD LoadLittleEndian(const BYTE* p) {
  return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}

inline void StoreLittleEndian(BYTE* p, DWORD v) {
  p[0] = BYTE(v);
  p[1] = BYTE(v >> 8);
  p[2] = BYTE(v >> 16);
  p[3] = BYTE(v >> 24);
}

inline DWORD RoundF(DWORD b, DWORD c, DWORD d) {
  return (b & c) | (~b & d);
}
inline DWORD RoundG(DWORD b, DWORD c, DWORD d) {
  return (d & b) | (~d & c);
}
inline DWORD RoundH(DWORD b, DWORD c, DWORD d) {
  return b ^ c ^ d;
}
inline DWORD RoundI(DWORD b, DWORD c, DWORD d) {
  return c ^ (b | ~d);
}

template <DWORD (*F)(DWORD, DWORD, DWORD)>
inline void Step(DWORD& a, DWORD b, DWORD c, DWORD d, DWORD x, int shift, DWORD sine) {
  a = RotateLeft(a + F(b, c, d) + x + sine, shift) + b;
}

// The sixteen steps of one round; step i takes word (first + stride * i) % 16.
template <DWORD (*F)(DWORD, DWORD, DWORD)>
inline void Round(DWORD& a, DWORD& b, DWORD& c, DWORD& d, const DWORD x[16], int round, int first,
                  int stride) {
  const int* shift = kShift[round];
  const DWORD* sine = kSine + 16 * round;
  // Each pass of four steps rotates the roles of a, b, c and d once, so every variable is updated
  // four times per round.
  for (int i = 0; i < 16; i += 4) {
    Step<F>(a, b, c, d, x[(first + stride * i) % 16], shift[0], sine[i]);
    Step<F>(d, a, b, c, x[(first + stride * (i + 1)) % 16], shift[1], sine[i + 1]);
    Step<F>(c, d, a, b, x[(first + stride * (i + 2)) % 16], shift[2], sine[i + 2]);
    Step<F>(b, c, d, a, x[(first + stride * (i + 3)) % 16], shift[3], sine[i + 3]);
  }
}

void Md5Transform(DWORD state[4], const BYTE block[64]) {
  DWORD x[16];
  for (int i = 0; i < 16; ++i) x[i] = LoadLittleEndian(block + 4 * i);

  DWORD a = state[0], b = state[1], c = state[2], d = state[3];
  Round<RoundF>(a, b, c, d, x, 0, 0, 1);
  // With first 1 and stride 5, the first words taken are x[1], x[6], x[11] and x[0] (16 % 16).
  Round<RoundG>(a, b, c, d, x, 1, 1, 5);
  // First 5 and stride 3 give x[5], x[8], x[11], x[14] for the first pass.
  Round<RoundH>(a, b, c, d, x, 2, 5, 3);
  // First 0 and stride 7 give x[0], x[7], x[14], x[5] (21 % 16) for the first pass.
  Round<RoundI>(a, b, c, d, x, 3, 0, 7);
  // The block's result is added to the chaining state rather than replacing it, so each block
  // depends on all earlier ones.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

// Adds `length` bytes to the 64-bit bit count kept as two 32-bit halves.
void AddToBitCount(DWORD count[2], size_t length) {
  // Counting in 64 bits carries overflow from the low half into the high one.
  uint64_t bits = (uint64_t(count[1]) << 32) | count[0];
  bits += uint64_t(length) << 3;
  count[0] = DWORD(bits);
  count[1] = DWORD(bits >> 32);
}

}  // namespace

void Md5Init(Md5Context* context) {
  context->state[0] = 0x67452301;
  context->state[1] = 0xefcdab89;
  context->state[2] = 0x98badcfe;
  context->state[3] = 0x10325476;
  context->count[0] = context->count[1] = 0;
}

void Md5Update(Md5Context* context, const void* bytes, size_t length) {
  if (length == 0) return;
  const BYTE* input = static_cast<const BYTE*>(bytes);
  // Bytes already waiting in buffer, found from the count before this input: 100 bytes so far is
  // 800 bits, and (800 >> 3) & 63 = 36.
  size_t used = (context->count[0] >> 3) & 63;
  AddToBitCount(context->count, length);

  if (used > 0) {
    size_t room = 64 - used;
    // Too few bytes to fill the block: they wait in buffer and nothing is transformed.
    if (length < room) {
      memcpy(context->buffer + used, input, length);
      return;
    }
    memcpy(context->buffer + used, input, room);
    Md5Transform(context->state, context->buffer);
    input += room;
    length -= room;
  }
  // Whole blocks are hashed straight from the input without copying.
  for (; length >= 64; input += 64, length -= 64) Md5Transform(context->state, input);
  // A tail under 64 bytes goes to the start of buffer, which is free because any earlier partial
  // block was consumed above.
  if (length > 0) memcpy(context->buffer, input, length);
}

void Md5Final(Md5Context* context, BYTE out[16]) {
  BYTE bitCount[8];
  // The count is captured before padding, because the padding Md5Update calls add to it.
  StoreLittleEndian(bitCount, context->count[0]);
  StoreLittleEndian(bitCount + 4, context->count[1]);

  // 0x80, then zeros up to 56 bytes mod 64, then the bit count.
  static const BYTE kPadding[64] = {0x80};
  size_t used = (context->count[0] >> 3) & 63;
  // For example, used 36 pads 20 bytes to reach 56, and used 60 pads 60 bytes to 120, which is 56
  // in the next block. There is always room for the 8-byte count, and the pad is at least 1 byte,
  // the 0x80.
  size_t padLength = used < 56 ? 56 - used : 120 - used;
  Md5Update(context, kPadding, padLength);
  // These 8 bytes complete a 64-byte block, so the last block is transformed and nothing is left
  // in buffer.
  Md5Update(context, bitCount, 8);

  for (int i = 0; i < 4; ++i) StoreLittleEndian(out + 4 * i, context->state[i]);
  // The context may have held a password (APOP); leave nothing of it behind.
  volatile BYTE* wipe = reinterpret_cast<volatile BYTE*>(context);
  // The wiped context must go through Md5Init again before any further use.
  for (size_t i = 0; i < sizeof(*context); ++i) wipe[i] = 0;
}

char* Md5DigestToHex(char out[33], const BYTE digest[16]) {
  static const char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 16; ++i) {
    // High nibble first: the byte 0xa5 gives "a5".
    out[2 * i] = kHex[digest[i] >> 4];
    out[2 * i + 1] = kHex[digest[i] & 15];
  }
  out[32] = '\0';
  return out;
}

char* Md5Hex(char out[33], const void* bytes, size_t length) {
  Md5Context context;
  BYTE digest[16];
  Md5Init(&context);
  Md5Update(&context, bytes, length);
  Md5Final(&context, digest);
  return Md5DigestToHex(out, digest);
}
