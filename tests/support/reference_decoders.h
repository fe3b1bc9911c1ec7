// The real decoders of this machine, for tests that check what this system
// sends: python's base64 and quopri modules, sharutils uudecode, uudeview
// (xxencode), macutils hexbin (BinHex 4.0, CRCs checked) and
// tests/support/btoa_decode.py (btoa, both forms, every check).
#pragma once
#include <string>

namespace refdecode {

// Decodes the body text of a part (CR LF lines as sent, without dot-stuffing)
// that was encoded by encode type encodeType (the user setting EncodeType:
// 0 and 1 base64, 2 uuencode, 3 xxencode, 4-6 BinHex, 7-9 quoted-printable,
// 10 and 11 btoa). BinHex gives its data fork as stored (a text form keeps its
// CR line ends). True with the bytes in decoded; false, with the decoder's
// complaint in error when given, when the decoder refused the text.
bool Decode(int encodeType, const std::string& body, std::string& decoded,
            std::string* error = nullptr);

}  // namespace refdecode
