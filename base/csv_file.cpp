/*
 * Reads comma-separated records line by line. ReadRecord resets the cursor and quote state and
 * calls ParseField until it reports the line finished, and TakeQuoted copies a quoted field up to
 * its closing quote. While a quote is open across a line end, the same field keeps growing and the
 * next line is read from cursor 0.
 */
#include "base/csv_file.h"

#include "platform/sjis.h"

bool CStdioCSVFile::ReadRecord(CStringArray& fields) {
  CString line;
  if (!ReadString(line)) return false;
  m_cursor = 0;
  m_inQuote = false;
  CString field;
  for (;;) {
    bool finished = ParseField(line, field);
    if (m_inQuote) {
      // The quoted field goes on in the next line.
      if (!ReadString(line)) return false;
      m_cursor = 0;
      continue;
    }
    // Trimming is applied after the whole field is gathered, so blanks just inside the quotes of a
    // quoted field are trimmed as well.
    field.Trim();
    fields.Add(field);
    field.Empty();
    if (finished) return true;
  }
}

void CStdioCSVFile::TakeQuoted(const CString& line, CString& field) {
  int quote = line.Find('"', m_cursor);
  if (quote < 0) {
    field += line.Mid(m_cursor);
    m_cursor = line.GetLength();
    return;
  }
  field += line.Mid(m_cursor, quote - m_cursor);
  m_inQuote = false;
  m_cursor = quote + 1;
}

bool CStdioCSVFile::ParseField(const CString& line, CString& field) {
  int len = line.GetLength();
  if (m_cursor >= len) {
    if (m_inQuote) field += "\n";
    return true;
  }
  if (m_inQuote) {
    field += "\r\n";
    TakeQuoted(line, field);
  } else if (line[m_cursor] == '"') {
    m_inQuote = true;
    ++m_cursor;
    TakeQuoted(line, field);
  } else {
    int comma = line.Find(',', m_cursor);
    int end = comma < 0 ? len : comma;
    field += line.Mid(m_cursor, end - m_cursor);
    m_cursor = end;
  }
  if (m_cursor >= len) return true;
  // Steps over the character that follows the field, normally the separating comma, by its
  // Shift_JIS length so a two-byte character is never split.
  m_cursor += int(sjis::CharLength(line.c_str(), size_t(m_cursor), size_t(len)));
  // A comma that ends the line finishes it: "a," yields only the field "a", with no trailing empty
  // field.
  return m_cursor >= len;
}
