// CTemplateReader: the lines of a page template, by the line rule of
// CFileReader::ReadLine with lines of at most 1023 bytes (a line end right
// after a cut closes the cut line, so it yields no empty line of its own).
#pragma once
#include "base/file_reader.h"
#include "platform/cstring.h"
#include "platform/types.h"

class CTemplateReader {
 public:
  static constexpr int kMaxLineLength = 1023;

  // The file stays the caller's and must stay open while the reader is used.
  explicit CTemplateReader(CFile& file) : m_reader(file) {}

  // The next line; false at the end of the file when no byte was read (a
  // read error counts as the end of the file).
  bool ReadLine(CString& line);

 private:
  CFileReader m_reader;
};
