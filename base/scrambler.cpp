// The string scrambler.
//
// Scrambled texts are stored: in access.ini, in message cache files and in address
// books. The three choices below are therefore part of those formats; changing any of
// them makes every stored scrambled text unreadable. They live here and nowhere else.
//
// 1. Alphabet: 64 printable ASCII characters, none of which needs quoting in an ini value
//    or a file: digits, lowercase, uppercase, '-' and '_'. A character's index is its
//    6-bit value.
// 2. Generator: the portable rand() of the C standard's own example,
//    next = next * 1103515245 + 12345 (mod 2^32), value = (next / 65536) % 32768,
//    seeded with the 16-bit seed. Its state lives in the call, so concurrent calls on
//    any threads never share it.
// 3. Seed: the seconds since 1970 folded to 16 bits by XOR of its four 16-bit pieces.
//
// Layout of a scrambled text: the 16 seed bits, then 8 bits per text byte (at least 8
// bytes, NUL-padded), each XORed with a key byte from the generator; six 1-bits close
// the last character; 6 bits per character, most significant first.
#include "base/scrambler.h"

#include <cstring>

namespace {

const char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_";
static_assert(sizeof(kAlphabet) == 64 + 1, "the alphabet holds 64 characters");

const int kSeedBits = 16;
const size_t kMinimumLength = 8;

class CScrambleRandom {
 public:
  explicit CScrambleRandom(WORD seed) : m_next(seed) {}
  // A value from 0 to 32767.
  int Next() {
    m_next = m_next * 1103515245u + 12345u;
    return int((m_next / 65536u) % 32768u);
  }
  // The key byte for the next text byte: 0 to 254.
  BYTE NextKey() { return BYTE(Next() * 255 / 32768); }

 private:
  uint32_t m_next;
};

// Index of a character in the alphabet, or -1.
int AlphabetIndex(char c) {
  static const struct Table {
    signed char index[256];
    Table() {
      memset(index, -1, sizeof(index));
      for (int i = 0; i < 64; ++i) index[BYTE(kAlphabet[i])] = static_cast<signed char>(i);
    }
  } table;
  return table.index[BYTE(c)];
}

class CBitWriter {
 public:
  explicit CBitWriter(CByteBuffer& out) : m_out(out) {}
  void Write(unsigned value, int bits) {
    for (int i = bits - 1; i >= 0; --i) WriteBit((value >> i) & 1);
  }
  // Pending bits that do not fill a character are dropped.
  void Close() { Write(0x3F, 6); }

 private:
  void WriteBit(unsigned bit) {
    m_accumulator = (m_accumulator << 1) | bit;
    if (++m_count == 6) {
      m_out.AppendByte(BYTE(kAlphabet[m_accumulator]));
      m_accumulator = 0;
      m_count = 0;
    }
  }
  CByteBuffer& m_out;
  unsigned m_accumulator = 0;
  int m_count = 0;
};

class CBitReader {
 public:
  explicit CBitReader(const char* text) : m_text(text) {}
  // Reads up to `bits` bits into `value`; returns how many were read. The text ends at
  // its NUL or at the first character outside the alphabet.
  int Read(unsigned* value, int bits) {
    int read = 0;
    for (; read < bits; ++read) {
      if (m_remaining == 0 && !LoadCharacter()) break;
      --m_remaining;
      *value = (*value << 1) | ((m_current >> m_remaining) & 1);
    }
    return read;
  }

 private:
  bool LoadCharacter() {
    if (m_ended || *m_text == '\0') return false;
    int index = AlphabetIndex(*m_text++);
    if (index < 0) {
      m_ended = true;
      return false;
    }
    m_current = unsigned(index);
    m_remaining = 6;
    return true;
  }
  const char* m_text;
  unsigned m_current = 0;
  int m_remaining = 0;
  bool m_ended = false;
};

const char* Finish(CByteBuffer& out) {
  out.AppendByte(0);
  return reinterpret_cast<const char*>(out.GetData());
}

const char* Unscramble(CByteBuffer& out, const char* text) {
  CBitReader reader(text);
  unsigned seed = 0;
  reader.Read(&seed, kSeedBits);
  CScrambleRandom random{WORD(seed)};
  for (;;) {
    unsigned value = 0;
    if (reader.Read(&value, 8) < 8) break;
    out.AppendByte(BYTE(value) ^ random.NextKey());
  }
  return Finish(out);
}

}  // namespace

WORD ScrambleSeedFromTime(time_t now) {
  uint64_t t = uint64_t(now);
  return WORD(t ^ (t >> 16) ^ (t >> 32) ^ (t >> 48));
}

const char* ScrambleTextWithSeed(CByteBuffer& out, const char* text, WORD seed) {
  out.Clear();
  if (!text) text = "";
  size_t length = strlen(text);
  size_t padded = length < kMinimumLength ? kMinimumLength : length;
  size_t characters = (kSeedBits + 8 * padded) / 6 + 2;
  if (characters < size_t(1) << 30) out.Reserve(int(characters));

  CBitWriter writer(out);
  writer.Write(seed, kSeedBits);
  CScrambleRandom random(seed);
  for (size_t i = 0; i < padded; ++i) {
    BYTE b = i < length ? BYTE(text[i]) : 0;
    writer.Write(b ^ random.NextKey(), 8);
  }
  writer.Close();
  return Finish(out);
}

const char* ScrambleText(CByteBuffer& out, const char* text, bool encode) {
  if (encode) return ScrambleTextWithSeed(out, text, ScrambleSeedFromTime(time(nullptr)));
  out.Clear();
  return Unscramble(out, text ? text : "");
}
