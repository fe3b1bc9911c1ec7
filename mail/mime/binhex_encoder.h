// CBinHexEncoder: BinHex 4.0 (RFC 1741) text of a byte stream. Bytes pass a
// CRC-16/XMODEM and the run-length stage (marker 0x90), then the six-bit stage
// that writes lines of 64 characters between the start line with its ':' and
// the closing ':'. The header and the CRCs are the caller's to put in order
// (binhex_header.h); raw bytes written to the filter go through PutBytes.
#pragma once
#include <cstddef>

#include "mail/mime/encode_filter.h"
#include "platform/types.h"

class CBinHexEncoder : public CEncodeFilter {
 public:
  explicit CBinHexEncoder(COutputFilter* next);

  COutputFilter* WriteBytes(const void* bytes, int count) override;

  // CRC and run-length stage.
  void PutByte(BYTE b);
  // Six-bit stage and lines.
  void PutEncodedByte(BYTE b);
  // High byte first, through PutByte.
  void PutWord16(WORD value);
  void PutWord32(DWORD value);
  void PutBytes(const void* bytes, size_t count);

  // The CRC of the bytes given since the last reset.
  WORD GetCrc() const { return m_crc; }
  void ResetCrc() { m_crc = 0; }

  // Writes out the run held back and the last group, then the closing ':'.
  bool Finish() override;

 private:
  void PutLiteral(BYTE b);
  void PutHeldRun();

  int m_last = -1;   // the byte before, -1 at the start so that none equals it
  int m_repeat = 0;  // further copies of it held back (0-254)
  WORD m_crc = 0;
  int m_room;  // characters left on the line
  BYTE m_group[3];
  int m_groupCount = 0;
};
