// CTemplateText: the lines of a page template as CTemplateReader reads them,
// each also cut into its pieces (CTemplateLine), read once and then shared by
// every request that renders the template until its file changes.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/cstring.h"
#include "web/template_line.h"

class CFile;

class CTemplateText {
 public:
  struct Line {
    explicit Line(const CString& line) : text(line), parsed(line) {}
    CString text;
    CTemplateLine parsed;
  };

  // Reads the file from where it stands to its end.
  explicit CTemplateText(CFile& file);

  size_t GetCount() const { return m_lines.size(); }
  const Line& GetAt(size_t n) const { return m_lines[n]; }

 private:
  std::vector<Line> m_lines;
};

// The lines of one template in order, for the page and its blocks to take.
class CTemplateCursor {
 public:
  explicit CTemplateCursor(const CTemplateText& text) : m_text(text) {}
  // The next line; null past the last.
  const CTemplateText::Line* Next() {
    return m_next < m_text.GetCount() ? &m_text.GetAt(m_next++) : nullptr;
  }

 private:
  const CTemplateText& m_text;
  size_t m_next = 0;
};

// The template of an open file at diskPath: the text kept from an earlier
// read while the file is as it was then, else the file read now (and kept).
std::shared_ptr<const CTemplateText> LoadTemplateText(const std::string& diskPath, CFile& file);
