// Re-output of a message as HTML-escaped text lines (reply and forward forms).
#include <memory>

#include "mail/mime/html_escape_filters.h"
#include "mail/mime/line_end_filters.h"
#include "mail/mime/mime_entity.h"
#include "mail/mime/output_filter_chain.h"

namespace {

// Lines of embedded messages being parsed again on this thread, and how many
// are allowed: each nested message/rfc822 re-parses what is inside it, so a
// chain of nested messages would otherwise cost its size once per level.
thread_local size_t tEmbeddedLines = 0;
thread_local size_t tEmbeddedLimit = 0;

class CEmbeddedBudget {
 public:
  explicit CEmbeddedBudget(size_t lines) : m_lines(lines) {
    if (tEmbeddedLines == 0) tEmbeddedLimit = 8 * lines + 65536;
    m_granted = tEmbeddedLines + lines <= tEmbeddedLimit;
    if (m_granted) tEmbeddedLines += lines;
  }
  ~CEmbeddedBudget() {
    if (m_granted) tEmbeddedLines -= m_lines;
  }
  bool IsGranted() const { return m_granted; }

 private:
  size_t m_lines;
  bool m_granted;
};

bool IsHiddenField(const CMailHeaderField& field) {
  const CString name(field.GetName());
  return name.CompareNoCase("Received") == 0 || name.CompareNoCase("Status") == 0;
}

}  // namespace

CString CMimeEntity::OutputBoundary() const {
  return m_boundary.IsEmpty() ? CString("__Boundary__") : m_boundary;
}

void CMimeEntity::WriteLines(const CLineList& lines, COutputFilter* sink, int charsetHint) {
  COutputFilterChain chain(sink);
  chain.Push(CreateCharsetFilter(sink, charsetHint));
  for (size_t i = 0; i < lines.size(); ++i) chain.Head()->WriteText(lines.GetText(i));
  chain.Finish();  // the sink belongs to the caller, who sees its failures
}

void CMimeEntity::WriteBodyLines(COutputFilter* sink, int charsetHint) {
  WriteLines(m_bodyLines, sink, charsetHint);
}

void CMimeEntity::WriteEpilogueLines(COutputFilter* sink, int charsetHint) {
  WriteLines(m_epilogueLines, sink, charsetHint);
}

// The temporary message refers to this entity's lines instead of copying them.
void CMimeEntity::WriteEmbeddedMessage(COutputFilter* sink, int charsetHint) {
  CEmbeddedBudget budget(m_bodyLines.size());
  if (m_depth >= kMaxDepth || !budget.IsGranted()) {
    CCrLfFilter crlf(sink);
    CHtmlEscapeFilter escape(&crlf);
    WriteBodyLines(&escape, charsetHint);
    return;
  }
  CMimeEntity message(m_depth + 1);
  message.m_borrowLines = true;
  for (size_t i = 0; i < m_bodyLines.size(); ++i) {
    message.FeedLine(m_bodyLines.GetText(i), m_bodyLines.GetLength(i));
  }
  message.FinishParse();
  message.WriteMessage(sink, charsetHint, kWriteEmbedded);
}

void CMimeEntity::WriteMessage(COutputFilter* sink, int charsetHint, int flags) {
  FinishParse();
  CCrLfFilter crlf(sink);
  CHtmlEscapeFilter escape(&crlf);
  COutputFilter* out = &escape;
  if (flags & kWriteHeaders) {
    for (const auto& field : HeaderFields()) {
      if ((flags & kKeepAllHeaders) || !IsHiddenField(*field)) field->WriteDecoded(out);
    }
    if (!m_remainderPart) out->WriteText("");
  }
  if (flags & kWriteBody) {
    if ((flags & kWholeStructure) || !m_multipart) {
      if (IsEmbeddedMessage()) {
        WriteEmbeddedMessage(sink, charsetHint);
      } else {
        WriteBodyLines(out, charsetHint);
      }
    } else {
      WriteSelectedParts(out, sink, charsetHint, flags);
    }
  }
  if ((flags & kWholeStructure) && m_multipart) {
    const CString boundary = OutputBoundary();
    for (const auto& part : m_parts) {
      out->WriteText(boundary);
      part->WriteMessage(sink, charsetHint, kWriteEmbedded);
    }
    out->WriteText(boundary + "--");
    WriteEpilogueLines(out, charsetHint);
  }
}

// The text of a multipart message without its structure: its preamble (with
// all text parts), then its inline text parts, or only the first of them.
void CMimeEntity::WriteSelectedParts(COutputFilter* out, COutputFilter* sink, int charsetHint,
                                     int flags) {
  if (flags & kAllTextParts) {
    if ((!GetContentTypeField() || IsType("text")) && m_attachmentFileName.IsEmpty()) {
      WriteBodyLines(out, charsetHint);
    } else if (IsEmbeddedMessage()) {
      WriteEmbeddedMessage(sink, charsetHint);
    }
  }
  const CString boundary = OutputBoundary();
  bool written = false;
  for (const auto& part : m_parts) {
    if (part->GetContentTypeField() && !part->IsType("text")) continue;
    if (!part->m_attachmentFileName.IsEmpty()) continue;
    out->WriteText(boundary);
    part->WriteMessage(sink, charsetHint, kWriteEmbedded);
    written = true;
    if (!(flags & kAllTextParts)) break;
  }
  if (written) out->WriteText(boundary + "--");
  WriteEpilogueLines(out, charsetHint);
}

void CMimeEntity::WriteRawMessage(COutputFilter* sink, int flags) {
  FinishParse();
  CCrLfFilter crlf(sink);
  CHtmlEscapeFilter escape(&crlf);
  COutputFilter* out = &escape;
  if (flags & kWriteHeaders) {
    for (const auto& field : HeaderFields()) field->WriteDecoded(out);
  }
  if (!(flags & kWriteBody)) return;
  if ((flags & kWriteHeaders) && !m_remainderPart) out->WriteText("");
  for (size_t i = 0; i < m_bodyLines.size(); ++i) out->WriteText(m_bodyLines.GetText(i));
  if (!m_multipart) return;
  const CString boundary = OutputBoundary();
  for (const auto& part : m_parts) {
    out->WriteText(boundary);
    part->WriteRawMessage(sink, kWriteHeaders | kWriteBody);
  }
  out->WriteText(boundary + "--");
  for (size_t i = 0; i < m_epilogueLines.size(); ++i) out->WriteText(m_epilogueLines.GetText(i));
}
