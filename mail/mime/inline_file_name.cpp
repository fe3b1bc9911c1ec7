/*
 * Turns the name from a uuencode "begin" line or a BinHex header into one file name. Path and URL
 * marks become '_' and MakeAttachmentFileName is applied. Blanks are trimmed, and an empty name
 * falls back to the default. A BinHex name may also gain an extension from its four-character
 * type.
 */
#include "mail/mime/inline_file_name.h"

#include <cstring>

#include "mail/mime/attachment_file_name.h"
#include "platform/sjis.h"

namespace {

const char kDefaultName[] = "attach.dat";

struct TypeExtension {
  const char* type;
  const char* extension;
};

const TypeExtension kExtensions[] = {
    {"TEXT", ".txt"}, {"EPSF", ".eps"}, {"LARC", ".lzh"}, {"SITD", ".sit"}, {"SIT!", ".sit"},
    {"SIT5", ".sit"}, {"GIFf", ".gif"}, {"GIFA", ".gif"}, {"GIFB", ".gif"}, {"GF89", ".gif"},
    {"TIFF", ".tif"}, {"JPEG", ".jpg"}, {"PICT", ".pct"}, {"BMPf", ".bmp"}, {"FSSD", ".spk"},
};

// Marks that mean something in a path or a URL become '_' (never a trail byte).
std::string ReplaceMarks(const std::string& name) {
  std::string result(name);
  for (size_t i = 0; i < result.size(); i += sjis::CharLength(result.data(), i, result.size())) {
    // strchr also matches the string's own terminator, so the second test keeps embedded NUL bytes
    // from becoming '_'.
    if (strchr("*+/:?\\", result[i]) && result[i] != '\0') result[i] = '_';
  }
  return result;
}

const char* ExtensionOf(const char* type) {
  // A type shorter than four bytes matches nothing; only the first four bytes are compared,
  // case-insensitively.
  if (!type || strlen(type) < 4) return nullptr;
  for (const TypeExtension& e : kExtensions) {
    if (sjis::CompareNoCase(type, 4, e.type, 4) == 0) return e.extension;
  }
  return nullptr;
}

CString OrDefault(const CString& name) {
  return name.IsEmpty() ? CString(kDefaultName) : name;
}

}  // namespace

CString MakeUuencodeFileName(const std::string& name) {
  CString plain = MakeAttachmentFileName(CString(name));
  plain.Trim();
  // The gate runs twice here: once before trimming and again after the marks are replaced.
  return OrDefault(MakeAttachmentFileName(CString(ReplaceMarks(plain.str()))));
}

CString MakeBinHexFileName(const std::string& name, const char* type) {
  CString plain = MakeAttachmentFileName(CString(ReplaceMarks(name)));
  plain.Trim();
  // A name made only of dots, such as "..", also falls back to the default.
  if (plain.IsEmpty() || plain.str().find_first_not_of('.') == std::string::npos) {
    return kDefaultName;
  }
  const char* extension = ExtensionOf(type);
  // For example, "photo" with type "JPEG" becomes "photo.jpg", while "photo.x" keeps its name.
  if (extension && sjis::FindChar(plain.c_str(), size_t(plain.GetLength()), '.') == sjis::npos) {
    plain += extension;
  }
  // Trimming may have uncovered a name the gate changes.
  return MakeAttachmentFileName(plain);
}
