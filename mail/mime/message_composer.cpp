#include "mail/mime/message_composer.h"

#include <cstdint>
#include <ctime>
#include <random>

#include "mail/mime/attachment_part.h"
#include "mail/mime/message_headers.h"
#include "mail/mime/text_part.h"

namespace {

// Random, not the time: two messages sent in one second must not share a
// boundary, and nobody can guess one to forge a part.
CString MakeBoundary() {
  std::random_device device;
  uint64_t value = (uint64_t(device()) << 32) | device();
  CString boundary;
  boundary.Format("----------MultiPart_%ld", long(value >> 1));
  return boundary;
}

// A name holding '/' is the content type of a file copied as it is.
bool WritePart(const CString& file, const CString& name, int encodeType, COutputFilter* out) {
  if (name.Find('/') >= 0) return WriteFilePart(file, name, out);
  return WriteAttachmentPart(file, name, out, encodeType);
}

bool WriteAttachments(const OutgoingMessage& message, const CString& boundary, COutputFilter* out) {
  auto name = message.names.begin();
  for (const CString& file : message.files) {
    WriteBoundaryLine(out, boundary, false);
    if (!WritePart(file, *name++, message.encodeType, out)) return false;
    out->WriteBytes("\r\n", 2);
  }
  WriteBoundaryLine(out, boundary, true);
  return true;
}

}  // namespace

bool IsMultipartMessage(const OutgoingMessage& message) {
  return !message.files.IsEmpty() && message.files.GetCount() == message.names.GetCount();
}

void WriteBoundaryLine(COutputFilter* out, const CString& boundary, bool closing) {
  CString line = "--" + boundary + (closing ? "--\r\n" : "\r\n");
  out->WriteBytes(line.c_str(), line.GetLength());
}

bool ComposeMessage(const OutgoingMessage& message, COutputFilter* out) {
  WriteMessageHeaders(message, CStringList(), time(nullptr), out);
  if (!IsMultipartMessage(message)) {
    WriteTextBody(message.body, out);
    return true;
  }
  const CString boundary = MakeBoundary();
  WriteHeaderField(out, "Content-Type", "multipart/mixed; boundary=\"%s\"", boundary.c_str());
  out->WriteBytes("\r\n", 2);
  WriteBoundaryLine(out, boundary, false);
  WriteTextBody(message.body, out);
  out->WriteBytes("\r\n", 2);
  return WriteAttachments(message, boundary, out);
}
