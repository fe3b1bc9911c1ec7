// CStdioCSVFile: a text file of comma-separated records. A double quote opens
// a field only as its first character and closes at the next double quote
// (a doubled quote is no escape); a quoted field may run over line ends.
#pragma once
#include "platform/collections.h"
#include "platform/stdio_file.h"

class CStdioCSVFile : public CStdioFile {
 public:
  // Appends the fields of the next record, each trimmed of blanks. False at
  // the end of the file; fields of an unfinished record stay in the array.
  bool ReadRecord(CStringArray& fields);

 protected:
  // Adds the next field of the line to field; true when the line is finished.
  bool ParseField(const CString& line, CString& field);

 private:
  void TakeQuoted(const CString& line, CString& field);

  int m_cursor = 0;
  bool m_inQuote = false;
};
