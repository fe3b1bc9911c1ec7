// The name an encoder writes into an encoded body ("begin" lines, the BinHex
// header, the btoa line). The receiving side makes a file of it, so it is cut
// to a plain file name by the same gate as the names of decoded parts.
#pragma once
#include "platform/cstring.h"

// The name after its last '\', '/' or ':' (double-byte aware), its control
// bytes turned into '_'; "attach.dat" when nothing usable is left.
CString MakeEncodedFileName(const char* name);
