// The transfer encodings an attachment can leave in: each function reads the
// open file from its current position to its end and writes the encoded lines,
// each ended by CR LF, to out (through WriteBytes; out is not finished). Lines
// are not dot-stuffed here: the SMTP stream does that for the whole message.
// Each answers false when the file could not be read to its end (a read
// failure is no end of file); what was written is then to be discarded by
// the caller. Names written into a body lose their folders and control bytes
// (encoded_file_name.h). The encoders themselves are output filter links:
// base64_encoder.h, uu_encoder.h, binhex_encoder.h, qp_encoder.h,
// btoa_encoder.h.
#pragma once
#include "mail/mime/output_filter.h"
#include "platform/file.h"

// Base64, 54 bytes (72 characters) a line.
bool Base64File(COutputFilter* out, CFile& file);
// uuencode and xxencode, 45 bytes a line, between "begin 644 <name>" and "end".
bool UuencodeFile(COutputFilter* out, CFile& file, const char* name);
bool XxencodeFile(COutputFilter* out, CFile& file, const char* name);
// The text forms change a file's line ends (CR, LF or CR LF) and nothing
// else: every other byte stays, and an unfinished last line gains no line end.
// BinHex 4.0 with an empty resource fork. The text form stores the file's
// lines with CR line ends, the binary form its bytes. The header's data length is the length really
// written: false when the file changed between measuring and writing. An
// empty data fork gives the start line and "::" alone.
bool BinHexFile(COutputFilter* out, CFile& file, const char* name, bool textForm);
// Quoted-printable: the text form keeps the file's lines (as CR LF, however
// long, with soft line breaks within 76 characters; an unfinished last line
// ends in a soft line break), the binary form keeps
// every byte and adds no line end of its own (24 bytes a line).
bool QuotedPrintableFile(COutputFilter* out, CFile& file, bool textForm);
// btoa, the classic form or version 5 (which carries the name).
bool BtoaFile(COutputFilter* out, CFile& file, const char* name, bool classicForm);
