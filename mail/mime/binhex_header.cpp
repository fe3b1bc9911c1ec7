/*
 * Writes the BinHex header for a file through CBinHexEncoder: the name's length and the name, then
 * version, type, creator, flags, both fork lengths and the header's CRC. The name is made to fit
 * in 63 bytes, and the type is chosen from the name's extension.
 */
#include "mail/mime/binhex_header.h"

#include "mail/mime/encoded_file_name.h"
#include "platform/sjis.h"

namespace {

// The header's name field holds at most 63 bytes.
constexpr int kMaxName = 63;

struct TypeByExtension {
  const char* extension;
  const char* type;
};
const TypeByExtension kTypes[] = {
    {".txt", "TEXT"}, {".eps", "EPSF"}, {".lzh", "LARC"}, {".sit", "SITD"}, {".gif", "GIFf"},
    {".tif", "TIFF"}, {".jpg", "JPEG"}, {".pct", "PICT"}, {".bmp", "BMPf"}, {".spk", "FSSD"},
};

// The extension with its dot, or "".
CString ExtensionOf(const CString& name) {
  size_t dot = sjis::ReverseFindChar(name.c_str(), size_t(name.GetLength()), '.');
  return dot == sjis::npos ? CString() : CString(name.c_str() + dot);
}

CString MakeBinHexName(const char* name) {
  CString plain = MakeEncodedFileName(name);
  if (plain.GetLength() <= kMaxName) return plain;
  CString attach = "attach" + ExtensionOf(plain);
  // A name over 63 bytes becomes "attach" with its extension, or "attach.dat" when even that is
  // too long.
  return attach.GetLength() <= kMaxName ? attach : CString("attach.dat");
}

const char* BinHexTypeFor(const char* name, bool textForm) {
  CString extension = ExtensionOf(MakeEncodedFileName(name));
  for (const TypeByExtension& row : kTypes) {
    if (sjis::CompareNoCase(extension.c_str(), size_t(extension.GetLength()), row.extension, 4) ==
        0) {
      return row.type;
    }
  }
  // An unlisted extension gives TEXT for the text form and BINA otherwise.
  return textForm ? "TEXT" : "BINA";
}

}  // namespace

void WriteBinHexHeader(CBinHexEncoder& encoder, const char* name, bool textForm, DWORD dataLength) {
  CString fileName = MakeBinHexName(name);
  // The CRC restarts here, so the header CRC covers the bytes from the name length to the
  // resource-fork length.
  encoder.ResetCrc();
  encoder.PutByte(BYTE(fileName.GetLength()));
  encoder.PutBytes(fileName.c_str(), size_t(fileName.GetLength()));
  encoder.PutByte(0);  // version
  encoder.PutBytes(BinHexTypeFor(name, textForm), 4);
  encoder.PutBytes("????", 4);  // creator
  encoder.PutWord16(0);         // flags
  encoder.PutWord32(dataLength);
  encoder.PutWord32(0);  // resource fork length
  encoder.PutWord16(encoder.GetCrc());
}
