// A whole message attached to an outgoing one (message/rfc822): written in
// its stored form to a temporary file of the user's working folder.
#pragma once
#include "platform/cstring.h"

class CCommonInformation;
class CMimeEntity;

// Writes the message (header fields as stored, an empty line, the body and
// its parts with their boundaries; CR LF line ends) to a new "QNS" file and
// appends its path to files and "message/rfc822" to names. 0, 20
// (E_WORKFOLDER) when the working folder cannot be made, or 21 (E_TEMPFILE)
// when the file cannot be made or written whole (none is left then).
int AttachForwardMessage(const CCommonInformation& information, const char* userName,
                         CMimeEntity& message, CString& files, CString& names);
