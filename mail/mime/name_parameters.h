// The parameters that carry an attachment's name in its part header. A name
// in ASCII goes as a quoted string. A Japanese name goes in UTF-8 twice: as
// RFC 2231's extended value, which current readers prefer, and as an encoded
// word inside the quoted string for readers that know only that; a reader
// that keeps an encoded word's bytes as they are still gets a sound name.
#pragma once
#include "platform/cstring.h"

// name="..." for Content-Type.
CString NameParameter(const CString& name);
// filename="..." for Content-Disposition, after filename*=UTF-8''... when the
// name is not ASCII.
CString FileNameParameters(const CString& name);
