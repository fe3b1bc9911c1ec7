// The transfer encodings an attachment can leave in: each function reads the
// open file from its current position to its end and writes the encoded lines,
// each ended by CR LF, to out (through WriteBytes). Lines are not dot-stuffed
// here: the SMTP stream does that for the whole message. Each answers false
// when the file could not be read to its end; what was written is then to be
// discarded by the caller.
#pragma once
#include "mail/mime/output_filter.h"
#include "platform/file.h"

// Base64, 54 bytes (72 characters) a line.
bool Base64File(COutputFilter* out, CFile& file);
// uuencode and xxencode, 45 bytes a line, between "begin 644 <name>" and "end".
bool UuencodeFile(COutputFilter* out, CFile& file, const char* name);
bool XxencodeFile(COutputFilter* out, CFile& file, const char* name);
// BinHex 4.0; the text form stores the file's lines with CR line ends.
bool BinHexFile(COutputFilter* out, CFile& file, const char* name, bool textForm);
// Quoted-printable: the text form keeps the file's lines (as CR LF), the
// binary form keeps every byte and adds no line end of its own.
bool QuotedPrintableFile(COutputFilter* out, CFile& file, bool textForm);
// btoa, the classic form or version 5.
bool BtoaFile(COutputFilter* out, CFile& file, const char* name, bool classicForm);
