// CBtoaEncoder: btoa text of a byte stream, in the classic form or in
// version 5. Groups of four bytes become five base-85 characters ('!' to 'u'),
// 'z' for four zero bytes and, in version 5, 'y' for four blanks. Lines hold
// 78 characters (classic) or 77 and a check character (version 5) between the
// "xbtoa" start line and the "xbtoa End" line with the byte count and the
// checksums: of the bytes in the classic form, of the characters in version 5.
#pragma once
#include <cstddef>
#include <cstdint>

#include "mail/mime/encode_filter.h"
#include "platform/types.h"

class CBtoaEncoder : public CEncodeFilter {
 public:
  // name goes into the version-5 start line as a plain file name
  // (encoded_file_name.h).
  CBtoaEncoder(COutputFilter* next, const char* name, bool classicForm);

  COutputFilter* WriteBytes(const void* bytes, int count) override;

  // Whole groups of four; the bytes of a last short group wait for more, or
  // for Finish.
  void EncodeBytes(const void* bytes, size_t count);
  // One group as a 32-bit big-endian value.
  void PutWord(DWORD value);
  void UpdateChecksums(DWORD value);
  // The last group completed with zero bytes, the open line, the end line.
  bool Finish() override;

 private:
  void EncodeGroup(const BYTE* group);
  void PutChar(char c);

  const bool m_version5;
  const int m_lineLength;
  int m_room;  // characters left on the line
  uint64_t m_byteCount = 0;
  DWORD m_eor = 0;
  DWORD m_sum = 0;
  DWORD m_rot = 0;
  BYTE m_group[4];
  int m_groupCount = 0;
};
