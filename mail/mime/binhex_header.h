// The header of a BinHex 4.0 file as this system writes it: the name, the
// type by the name's extension, the creator "????", the fork lengths and the
// header CRC.
#pragma once
#include "mail/mime/binhex_encoder.h"
#include "platform/types.h"

// The header for a data fork of dataLength bytes and no resource fork, through
// encoder's PutByte, ending with the header CRC. The name becomes a plain file
// name (encoded_file_name.h) of at most 63 bytes, else "attach" with its
// extension, else "attach.dat"; the type follows its extension (TEXT or BINA
// for one not known).
void WriteBinHexHeader(CBinHexEncoder& encoder, const char* name, bool textForm, DWORD dataLength);
