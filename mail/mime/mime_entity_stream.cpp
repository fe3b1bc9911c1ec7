// Output of a message to a stream as CR LF lines (message.dat, the download
// file, a message forwarded as an attachment).
#include <memory>
#include <ostream>

#include "mail/mime/mime_entity.h"
#include "mail/mime/ostream_filter.h"
#include "mail/mime/output_filter_chain.h"

namespace {

// Stored lines go out with their own length, so a NUL byte in one is kept.
void WriteStoredLines(const CLineList& lines, std::ostream& stream) {
  for (size_t i = 0; i < lines.size(); ++i) {
    stream.write(lines.GetText(i), std::streamsize(lines.GetLength(i)));
    stream.write("\r\n", 2);
  }
}

void WriteConvertedLines(const CLineList& lines, COutputFilter* target) {
  for (size_t i = 0; i < lines.size(); ++i) target->WriteText(lines.GetText(i));
}

}  // namespace

void CMimeEntity::WriteToStream(std::ostream& stream, bool raw) {
  FinishParse();
  COstreamLineFilter line(stream);
  for (const auto& field : HeaderFields()) {
    if (raw) {
      field->Write(&line);
    } else {
      field->WriteDecoded(&line);
    }
  }
  if (!m_remainderPart) line.WriteText("");  // the remainder's header is in its text
  WriteBodyToStream(stream, raw);
}

void CMimeEntity::WriteBodyToStream(std::ostream& stream, bool raw) {
  FinishParse();
  COstreamLineFilter line(stream);
  COutputFilterChain chain(&line);
  if (!raw) chain.Push(CreateCharsetFilter(&line, kHintJis));
  COutputFilter* target = chain.Head();
  if (raw) {
    WriteStoredLines(m_bodyLines, stream);
  } else {
    WriteConvertedLines(m_bodyLines, target);
  }
  if (m_multipart) {
    const CString boundary = OutputBoundary();
    for (const auto& part : m_parts) {
      line.WriteText(boundary);
      part->WriteToStream(stream, raw);
    }
    line.WriteText(boundary + "--");
    if (raw) {
      WriteStoredLines(m_epilogueLines, stream);
    } else {
      WriteConvertedLines(m_epilogueLines, target);
    }
  }
  // The stream keeps a failed write for the caller, who checks it on commit.
  chain.Finish();
}
