// BinHex 4.0 (RFC 1741) decoding of the data fork. The decoder is fed the body
// lines in order; it waits for the start line, then the first ':' line, decodes
// the six-bit characters, expands the run-length code and walks the header and
// the forks. Only data-fork bytes leave it, and never more than the header's
// data-fork length nor more than the input really holds. CRCs are not checked.
#pragma once
#include <cstddef>
#include <string>

#include "mail/mime/output_filter.h"
#include "platform/types.h"

class CBinHexDecoder {
 public:
  CBinHexDecoder() = default;
  virtual ~CBinHexDecoder() = default;

  // One body line without its line end.
  void DecodeLine(const char* line, size_t length);
  // Decodes the characters still pending (a final short group). Call last.
  void DecodePending();

  // Header fields as far as they have been read.
  const std::string& GetName() const { return m_name; }  // at most 63 bytes
  const char* GetType() const { return m_type; }         // four characters
  bool IsText() const { return m_text; }
  bool IsDone() const { return m_field == kDone; }

  // True for the line that opens a BinHex block (English or Japanese).
  static bool IsStartLine(const char* line, size_t length);

 protected:
  // Receives the data-fork bytes in order (TEXT files with LF added after CR).
  virtual void WriteData(const BYTE* bytes, size_t count) = 0;

 private:
  enum { kDone = 13 };
  void DecodeChars(const char* p, const char* end);
  void DecodeGroup(DWORD value, int bytes);
  void Expand(BYTE b);
  void Produce(BYTE b, DWORD count);
  void NextField(int field);
  void HeaderByte(BYTE b);
  void DataBytes(BYTE b, DWORD count);
  void Flush();

  int m_lineState = 0;  // 0 start line, 1 first ':' line, 2 data, 3 after the closing ':'
  DWORD m_pendingBits = 0;
  int m_pendingCount = 0;  // 0-3 characters carried from the previous line
  bool m_marker = false;   // a run-length marker 0x90 was seen
  BYTE m_last = 0;         // the last byte produced
  int m_field = 0;         // the field being read (0-13)
  DWORD m_remaining = 1;   // bytes still expected in it
  DWORD m_value = 0;       // a big-endian length being assembled
  DWORD m_dataLength = 0;
  DWORD m_resourceLength = 0;
  std::string m_name;
  char m_type[5] = {0, 0, 0, 0, 0};
  bool m_text = false;
  BYTE m_out[4096];  // data-fork bytes batched for WriteData
  size_t m_outLength = 0;
};

// The data-fork bytes to the next filter's WriteBytes in order.
class CBinHexDecodeFilter : public COutputFilter, public CBinHexDecoder {
 public:
  explicit CBinHexDecodeFilter(COutputFilter* next) : COutputFilter(next) {}
  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteChar(char c) override { return this; }
  COutputFilter* WriteBytes(const void* bytes, int count) override { return this; }
  // Decodes the characters still pending.
  bool Finish() override;

 private:
  void WriteData(const BYTE* bytes, size_t count) override;
};
