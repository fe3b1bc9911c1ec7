#include "mail/mime/binhex_encoder.h"

#include <array>

#include "mail/mime/binhex_format.h"

namespace {

constexpr int kLineChars = 64;
constexpr int kMaxRun = 255;

// CRC-16/XMODEM: polynomial 0x1021, initial value 0, no final XOR.
constexpr std::array<WORD, 256> MakeCrcTable() {
  std::array<WORD, 256> table{};
  for (int i = 0; i < 256; ++i) {
    WORD crc = WORD(i << 8);
    for (int bit = 0; bit < 8; ++bit) crc = WORD((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    table[size_t(i)] = crc;
  }
  return table;
}
constexpr std::array<WORD, 256> kCrcTable = MakeCrcTable();

}  // namespace

// The start line, an empty line, and the ':' that takes the first line's
// first character.
CBinHexEncoder::CBinHexEncoder(COutputFilter* next) : CEncodeFilter(next), m_room(kLineChars - 1) {
  Put(kBinHexStartLine, sizeof kBinHexStartLine - 1);
  Put("\r\n\r\n:", 5);
}

COutputFilter* CBinHexEncoder::WriteBytes(const void* bytes, int count) {
  if (bytes && count > 0) PutBytes(bytes, size_t(count));
  return this;
}

void CBinHexEncoder::PutBytes(const void* bytes, size_t count) {
  const BYTE* p = static_cast<const BYTE*>(bytes);
  for (size_t i = 0; i < count; ++i) PutByte(p[i]);
}

void CBinHexEncoder::PutWord16(WORD value) {
  PutByte(BYTE(value >> 8));
  PutByte(BYTE(value));
}

void CBinHexEncoder::PutWord32(DWORD value) {
  PutWord16(WORD(value >> 16));
  PutWord16(WORD(value));
}

void CBinHexEncoder::PutByte(BYTE b) {
  m_crc = WORD(kCrcTable[(m_crc >> 8) ^ b] ^ (m_crc << 8));
  if (b == m_last) {
    if (++m_repeat + 1 <= kMaxRun) return;
    // The run is full: its 255 copies, then b begins the next one.
    PutEncodedByte(kBinHexRunMarker);
    PutEncodedByte(kMaxRun);
    PutLiteral(b);
    m_repeat = 0;
    return;
  }
  PutHeldRun();
  m_last = b;
  PutLiteral(b);
}

// The marker itself is escaped as 0x90 0x00.
void CBinHexEncoder::PutLiteral(BYTE b) {
  PutEncodedByte(b);
  if (b == kBinHexRunMarker) PutEncodedByte(0);
}

// One held copy is cheaper written again than as a run.
void CBinHexEncoder::PutHeldRun() {
  if (m_repeat == 1) {
    PutLiteral(BYTE(m_last));
  } else if (m_repeat >= 2) {
    PutEncodedByte(kBinHexRunMarker);
    PutEncodedByte(BYTE(m_repeat + 1));
  }
  m_repeat = 0;
}

void CBinHexEncoder::PutEncodedByte(BYTE b) {
  m_group[m_groupCount++] = b;
  if (m_groupCount < 3) return;
  m_groupCount = 0;
  const BYTE values[4] = {BYTE(m_group[0] >> 2), BYTE(((m_group[0] & 3) << 4) | (m_group[1] >> 4)),
                          BYTE(((m_group[1] & 15) << 2) | (m_group[2] >> 6)),
                          BYTE(m_group[2] & 63)};
  for (BYTE v : values) {
    Put(kBinHexAlphabet[v]);
    if (--m_room == 0) {
      PutLineEnd();
      m_room = kLineChars;
    }
  }
}

bool CBinHexEncoder::Finish() {
  PutHeldRun();
  while (m_groupCount != 0) PutEncodedByte(0);
  Put(":\r\n", 3);
  return CEncodeFilter::Finish();
}
