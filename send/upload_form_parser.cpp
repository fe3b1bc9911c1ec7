/*
 * ParseUploadForm takes the boundary from the request's Content-Type and hands the body to one
 * CFormPartScanner pass. Run steps over each delimiter: CR LF after it starts a part's header,
 * whose Content-Disposition is kept in m_disposition, and "--" ends the walk. ReadContent then
 * finds the next CR LF and delimiter with memmem and passes the bytes between them to TakeContent,
 * which files them in the form under the part's name. For boundary xyz,
 * "--xyz\r\n<header>\r\n\r\nHi\r\n--xyz--" gives the content Hi, then stops at the closing "--".
 */
#include "send/upload_form_parser.h"

#include <cstring>
#include <memory>

#include "mail/mime/header_field.h"
#include "platform/http_context.h"
#include "platform/sjis.h"
#include "platform/types.h"
#include "send/upload_file_name.h"
#include "send/upload_form.h"

namespace {

constexpr DWORD kContentTypeRoom = 1024;
const char kDispositionName[] = "Content-Disposition";
const char kDispositionPrefix[] = "Content-Disposition:";

bool StartsWith(const char* text, size_t length, const char* prefix, size_t prefixLength) {
  return length >= prefixLength &&
         sjis::CompareNoCase(text, prefixLength, prefix, prefixLength) == 0;
}

// One walk over the body: between parts, or in a part's header.
class CFormPartScanner {
 public:
  // m_separator is the delimiter with the CR LF that ends the previous content in front of it;
  // that CR LF belongs to the delimiter, not to the content.
  CFormPartScanner(const std::string& boundary, const char* body, size_t length, CUploadForm& form)
      : m_delimiter("--" + boundary),
        m_separator("\r\n" + m_delimiter),
        m_pos(body),
        m_end(body + length),
        m_form(form) {}

  void Run() {
    while (m_pos < m_end) {
      if (AtDelimiter()) {
        m_pos += m_delimiter.size();
        if (Follows("--")) return;
        if (Follows("\r\n")) {
          m_pos += 2;
          // Reset before each header, so a part without its own Content-Disposition is dropped by
          // TakeContent instead of taking the previous part's name.
          m_disposition.reset();
          ReadHeader();
          continue;
        }
      }
      // Also reached for bytes before the first delimiter: m_disposition is still empty then, so
      // that preamble is read and dropped.
      ReadContent();
    }
  }

 private:
  size_t Remaining() const { return size_t(m_end - m_pos); }
  bool Follows(const char* two) const {
    return Remaining() >= 2 && m_pos[0] == two[0] && m_pos[1] == two[1];
  }
  bool AtDelimiter() const {
    return Remaining() >= m_delimiter.size() &&
           std::memcmp(m_pos, m_delimiter.data(), m_delimiter.size()) == 0;
  }

  // Lines to the next CR (its LF stepped over too) up to an empty one; a
  // line without CR ends at the end of the body.
  void ReadHeader() {
    while (m_pos < m_end) {
      const char* line = m_pos;
      const char* cr = static_cast<const char*>(std::memchr(m_pos, '\r', Remaining()));
      // A lone CR ends the line too; only an LF right after it is stepped over.
      m_pos = cr ? cr + 1 : m_end;
      if (m_pos < m_end && *m_pos == '\n') ++m_pos;
      const size_t length = size_t((cr ? cr : m_end) - line);
      if (length == 0) return;
      ReadHeaderLine(line, length);
    }
  }

  void ReadHeaderLine(const char* line, size_t length) {
    // The prefix's length without its terminating NUL: 20.
    const size_t prefix = sizeof kDispositionPrefix - 1;
    if (StartsWith(line, length, kDispositionPrefix, prefix)) {
      size_t start = prefix;
      while (start < length && (line[start] == ' ' || line[start] == '\t')) ++start;
      m_disposition = std::make_unique<CMailHeaderField>(kDispositionName,
                                                         std::string(line + start, length - start));
    } else if ((line[0] == ' ' || line[0] == '\t') && length > 1 && m_disposition) {
      m_disposition->AppendContinuation(line + 1, length - 1);
    }
  }

  // The content runs to the CR LF before the next delimiter, or to the end.
  void ReadContent() {
    const char* found = static_cast<const char*>(
        memmem(m_pos, Remaining(), m_separator.data(), m_separator.size()));
    TakeContent(m_pos, size_t((found ? found : m_end) - m_pos));
    // Past the CR LF only, so the next pass of Run meets the delimiter itself.
    m_pos = found ? found + 2 : m_end;
  }

  void TakeContent(const char* data, size_t length) {
    std::string name;
    UploadField field;
    // An empty content leaves the field's initial value.
    if (length == 0 || !m_disposition || !m_disposition->GetParameter("name", name) ||
        name.empty()) {
      return;
    }
    // "txSubject\0x" must not pass for txSubject.
    if (name.find('\0') != std::string::npos) {
      m_form.NoteNul();
      return;
    }
    if (!CUploadForm::FindField(name.c_str(), &field)) return;
    if (field == UploadField::kFile) {
      AddFile(data, length);
    } else if (field == UploadField::kForwardPart) {
      m_form.AddForwardPart(data, length);
    } else {
      m_form.SetValue(field, data, length);
    }
  }

  // "a\0b.txt" must not go out as "a".
  void AddFile(const char* data, size_t length) {
    std::string name;
    // A missing filename leaves name empty, which MakeUploadFileName turns into its fallback name.
    m_disposition->GetParameter("filename", name);
    if (name.find('\0') != std::string::npos) {
      m_form.NoteNul();
      return;
    }
    m_form.AddFile(data, length, MakeUploadFileName(name.c_str()));
  }

  const std::string m_delimiter;
  const std::string m_separator;
  const char* m_pos;
  const char* const m_end;
  CUploadForm& m_form;
  std::unique_ptr<CMailHeaderField> m_disposition;
};

}  // namespace

void ParseUploadForm(CHttpServerContext* ctxt, const char* body, size_t length, CUploadForm& form) {
  char contentType[kContentTypeRoom];
  DWORD size = sizeof contentType;
  // When CONTENT_TYPE cannot be read the body is not scanned and the form keeps its initial
  // values.
  if (!ctxt->GetServerVariable("CONTENT_TYPE", contentType, &size)) return;
  CMailHeaderField field("Content-Type", contentType);
  std::string boundary;
  if (!field.GetParameter("boundary", boundary) || boundary.empty()) return;
  ParseMultipartForm(boundary, body, length, form);
}

void ParseMultipartForm(const std::string& boundary, const char* body, size_t length,
                        CUploadForm& form) {
  CFormPartScanner(boundary, body, length, form).Run();
}
