// Throw-away stand-in until the real composer lands: a few header lines and
// the body, lines ended by CR LF.
#include "mail/mime/message_composer.h"

namespace {

void WriteLine(COutputFilter* out, const CString& line) {
  out->WriteBytes(line.c_str(), line.GetLength());
  out->WriteBytes("\r\n", 2);
}

CString JoinEntries(const CStringList& entries) {
  CString joined;
  for (const CString& entry : entries) {
    if (!joined.IsEmpty()) joined += ", ";
    joined += entry;
  }
  return joined;
}

}  // namespace

bool ComposeMessage(const OutgoingMessage& message, COutputFilter* out) {
  WriteLine(out, "From: " + message.sender);
  if (!message.to.IsEmpty()) WriteLine(out, "To: " + JoinEntries(message.to));
  if (!message.cc.IsEmpty()) WriteLine(out, "Cc: " + JoinEntries(message.cc));
  WriteLine(out, "Subject: " + message.subject);
  WriteLine(out, "");
  CString body = message.body;
  body.Replace("\r\n", "\n");
  body.Replace("\n", "\r\n");
  out->WriteBytes(body.c_str(), body.GetLength());
  if (!body.IsEmpty() && body[body.GetLength() - 1] != '\n') out->WriteBytes("\r\n", 2);
  return true;
}
