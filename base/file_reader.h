// CFileReader: bytes of an open file through a 4096-byte buffer with one byte
// of push-back, and the line rule every line reader of the system follows.
#pragma once
#include "platform/cstring.h"
#include "platform/file.h"

class CFileReader {
 public:
  // The longest line most readers take; longer ones are cut into pieces.
  static constexpr int kDefaultLineLength = 1023;
  static constexpr int kNoPushBack = -2;

  // The file stays the caller's and must stay open while the reader is used.
  explicit CFileReader(CFile& file) : m_file(file) {}
  CFileReader(const CFileReader&) = delete;
  CFileReader& operator=(const CFileReader&) = delete;

  // The pushed-back byte if any, else the next byte (0 to 255); -1 at the end
  // of the file or on a read failure.
  int GetByte();
  // True once a read has failed: the end met then was not the file's end, and
  // no further read is tried.
  bool Failed() const { return m_failed; }
  // Hands c out again at the next GetByte.
  void PushBack(int c) { m_pushBack = c; }

  // The next line, without its line end: CR, LF and CR LF end a line; one
  // Ctrl-Z byte is dropped and the byte after it taken instead; a line that
  // reaches maxLength bytes (no limit when maxLength is 0 or less) is cut
  // there, and a line end right after the cut belongs to the cut, so it gives
  // no empty line. False at the end of the file when no byte was read. cut,
  // when given, tells whether the line was cut and goes on in the next one.
  bool ReadLine(CString& line, int maxLength = kDefaultLineLength, bool* cut = nullptr);

 private:
  static constexpr int kBufferSize = 4096;
  int TakeByte();  // GetByte with one Ctrl-Z dropped
  bool SwallowLineEnd();

  CFile& m_file;
  char m_buffer[kBufferSize];
  int m_filled = 0;
  int m_position = 0;
  int m_pushBack = kNoPushBack;
  bool m_failed = false;
};
