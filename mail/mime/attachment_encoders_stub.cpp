// Throw-away stand-ins until the encoders land; they write nothing.
#include "mail/mime/attachment_encoders.h"

// Every function here answers true without reading the file or writing to out.
bool Base64File(COutputFilter*, CFile&) {
  return true;
}
bool UuencodeFile(COutputFilter*, CFile&, const char*) {
  return true;
}
bool XxencodeFile(COutputFilter*, CFile&, const char*) {
  return true;
}
// WriteAttachmentPart therefore ends up writing the part header alone and reports success.
bool BinHexFile(COutputFilter*, CFile&, const char*, bool) {
  return true;
}
bool QuotedPrintableFile(COutputFilter*, CFile&, bool) {
  return true;
}
bool BtoaFile(COutputFilter*, CFile&, const char*, bool) {
  return true;
}
