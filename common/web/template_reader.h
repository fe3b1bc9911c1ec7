// CTemplateReader: the lines of a page template. A line ends at CR, LF or
// CR LF; one Ctrl-Z byte is dropped and the byte after it taken without a
// further test; a line that reaches 1023 bytes is cut there and the bytes
// after the cut start the next line (so a line end right after the cut gives
// one empty line). Line ends are never part of a line.
#pragma once
#include "common/base/file_reader.h"
#include "platform/cstring.h"
#include "platform/types.h"

class CTemplateReader {
 public:
  static constexpr int kMaxLineLength = 1023;

  // The file stays the caller's and must stay open while the reader is used.
  explicit CTemplateReader(CFile& file) : m_reader(file) {}

  // The next line; FALSE at the end of the file when no byte was read (a
  // read error counts as the end of the file).
  BOOL ReadLine(CString& line);

 private:
  int TakeByte();

  CFileReader m_reader;
};
