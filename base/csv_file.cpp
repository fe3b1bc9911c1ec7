#include "base/csv_file.h"

#include "platform/sjis.h"

BOOL CStdioCSVFile::ReadRecord(CStringArray& fields) {
  CString line;
  if (!ReadString(line)) return FALSE;
  cursor_ = 0;
  inQuote_ = false;
  CString field;
  for (;;) {
    BOOL finished = ParseField(line, field);
    if (inQuote_) {
      // The quoted field goes on in the next line.
      if (!ReadString(line)) return FALSE;
      cursor_ = 0;
      continue;
    }
    field.Trim();
    fields.Add(field);
    field.Empty();
    if (finished) return TRUE;
  }
}

void CStdioCSVFile::TakeQuoted(const CString& line, CString& field) {
  int quote = line.Find('"', cursor_);
  if (quote < 0) {
    field += line.Mid(cursor_);
    cursor_ = line.GetLength();
    return;
  }
  field += line.Mid(cursor_, quote - cursor_);
  inQuote_ = false;
  cursor_ = quote + 1;
}

BOOL CStdioCSVFile::ParseField(const CString& line, CString& field) {
  int len = line.GetLength();
  if (cursor_ >= len) {
    if (inQuote_) field += "\n";
    return TRUE;
  }
  if (inQuote_) {
    field += "\r\n";
    TakeQuoted(line, field);
  } else if (line[cursor_] == '"') {
    inQuote_ = true;
    ++cursor_;
    TakeQuoted(line, field);
  } else {
    int comma = line.Find(',', cursor_);
    int end = comma < 0 ? len : comma;
    field += line.Mid(cursor_, end - cursor_);
    cursor_ = end;
  }
  if (cursor_ >= len) return TRUE;
  cursor_ += int(sjis::CharLength(line.c_str(), size_t(cursor_), size_t(len)));
  return cursor_ >= len;
}
