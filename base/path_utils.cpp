/*
 * Path text helpers built on LastChar, which gives the final byte only when it begins a character,
 * so a 0x5C trail byte of a double-byte character never counts as a separator. Join, and through
 * it JoinPath and JoinUrlPath, as well as AddBackslash and RemoveBackslash decide through it.
 * GetFolderPart and GetFileNamePart search with ReverseFind instead.
 */
#include "base/path_utils.h"

#include <cstring>

#include "platform/sjis.h"

namespace {

// The last character of the text when it is a single byte, else '\0'.
char LastChar(const char* text) {
  size_t len = text ? std::strlen(text) : 0;
  // A null or empty text gives '\0'. In "a\x82\x5C" the last byte is a trail byte, so
  // IsCharBoundary fails and no separator is seen.
  if (len == 0 || !sjis::IsCharBoundary(text, len, len - 1)) return '\0';
  return text[len - 1];
}

CString Join(const char* folder, const char* name, const char* separator) {
  CString result(folder);
  // An empty folder gives the bare name: Join("", "x", "\\") is "x", not "\x".
  if (!result.IsEmpty() && !EndsWithSeparator(folder)) result += separator;
  result += name;
  return result;
}

}  // namespace

BOOL EndsWithSeparator(const char* text) {
  char c = LastChar(text);
  return c == '\\' || c == '/' || c == ':';
}

CString JoinPath(const char* folder, const char* name) {
  return Join(folder, name, "\\");
}

CString JoinUrlPath(const char* folder, const char* name) {
  return Join(folder, name, "/");
}

CString AddBackslash(const char* path) {
  CString result(path);
  if (!result.IsEmpty() && LastChar(path) != '\\') result += '\\';
  return result;
}

CString RemoveBackslash(const char* path) {
  CString result(path);
  // Only one backslash goes, so a path ending in two keeps one.
  if (LastChar(path) == '\\') result = result.Left(result.GetLength() - 1);
  return result;
}

CString GetFolderPart(const char* path) {
  CString text(path);
  int back = text.ReverseFind('\\');
  int slash = text.ReverseFind('/');
  int last = back > slash ? back : slash;
  if (last < 0) return CString();
  // A separator at position 0 keeps itself: "\a.txt" gives "\", while "a\b.txt" gives "a".
  return text.Left(last == 0 ? 1 : last);
}

CString GetFileNamePart(const char* path) {
  CString text(path);
  int last = text.ReverseFind('\\');
  for (char separator : {'/', ':'}) {
    int at = text.ReverseFind(separator);
    if (at > last) last = at;
  }
  // With no separator last stays -1, so Mid(0) returns the whole text.
  return text.Mid(last + 1);
}
