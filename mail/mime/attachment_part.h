// The parts of a multipart message that carry files.
#pragma once
#include "mail/mime/output_filter.h"
#include "platform/file.h"

// An encoded file under the name's file-name part: the part header by the
// encode type (EncodeType), an empty line and the encoded lines. False when
// the file could not be opened (nothing written) or read to its end.
bool WriteAttachmentPart(const char* path, const char* name, COutputFilter* out, int encodeType);
// A file copied as it is (a forwarded message) under the given content type.
// False when the file could not be opened (nothing written) or read.
bool WriteFilePart(const char* path, const char* contentType, COutputFilter* out);
// The file from its current position to its end, byte for byte, with every
// line end (CR LF, CR or LF) written as CR LF and an unfinished last line
// ended too. False on a read failure.
bool CopyFileLines(COutputFilter* out, CFile& file);
