#include "web/template_reader.h"

// Templates take their lines by the one line rule of every reader.
bool CTemplateReader::ReadLine(CString& line) {
  return m_reader.ReadLine(line, kMaxLineLength);
}
