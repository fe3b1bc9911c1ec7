/*
 * Resolves a file name taken from a spool reply to a path inside a configured root, and parses
 * such a file into a MIME entity: either its header block alone or the whole dot-terminated
 * message. The two readers open whatever path they are given and check nothing, so a name from a
 * reply must first pass ResolveSpoolFile.
 */
#include "mail/net/local_spool_file.h"

#include <climits>

#include "base/file_reader.h"
#include "base/path_utils.h"
#include "mail/mime/mime_entity.h"
#include "platform/confined_path.h"
#include "platform/file.h"

namespace {

bool IsAbsolute(const char* name) {
  return name[0] == '/' || name[0] == '\\';
}

bool HasControlByte(const char* name) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    // Any byte below 0x20 or DEL rejects the whole name; a name holding a line break, for example,
    // resolves to nothing.
    if (*p < 0x20 || *p == 0x7F) return true;
  }
  return false;
}

int SizeOf(const CFile& file) {
  int64_t length = file.GetLength();
  // File lengths are clamped to the int range: a negative length becomes 0, and a 3 GiB file
  // becomes INT_MAX.
  return length < 0 ? 0 : length > INT_MAX ? INT_MAX : int(length);
}

}  // namespace

bool ResolveSpoolFile(const char* root, const char* name, CString& path) {
  if (!root || !*root || !name || !*name || HasControlByte(name)) return false;
  // An absolute name is kept as it stands and a relative one is joined under root, but both forms
  // must still pass IsPathInside against root.
  CString candidate = IsAbsolute(name) ? CString(name) : JoinPath(root, name);
  if (!IsPathInside(candidate, root)) return false;
  path = candidate;
  return true;
}

bool ReadSpoolHeaders(const char* path, CMimeEntity& entity) {
  CFile file;
  if (!file.Open(path, CFile::kRead)) return false;
  CFileReader reader(file);
  CString line;
  while (reader.ReadLine(line, CFileReader::kDefaultLineLength)) {
    entity.FeedLine(line.str());
    // The empty line is fed to the entity before the loop stops, so the parser sees where the
    // header ends.
    if (line.IsEmpty()) break;
  }
  entity.FinishParse();
  // The size is that of the whole file, not only of the header lines that were read.
  entity.SetSize(SizeOf(file));
  return true;
}

bool ReadSpoolMessage(const char* path, CMimeEntity& entity) {
  CFile file;
  if (!file.Open(path, CFile::kRead)) return false;
  CFileReader reader(file);
  CString line;
  while (reader.ReadLine(line, CFileReader::kDefaultLineLength)) {
    if (line == ".") break;
    // Undoes dot-stuffing: "..x" becomes ".x", while a lone "." has already ended the message.
    if (!line.IsEmpty() && line[0] == '.') line = line.Mid(1);
    entity.FeedLine(line.str());
  }
  entity.FinishParse();
  entity.SetSize(SizeOf(file));
  return true;
}
