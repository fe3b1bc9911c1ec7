// Path texts: joins and trailing separators. Paths are CP932 with '\'
// separators as the system stores them; every test of the last character
// steps over double-byte characters, whose trail byte may be 0x5C.
#pragma once
#include "platform/cstring.h"
#include "platform/types.h"

// TRUE when the last character is '\', '/' or ':'.
BOOL EndsWithSeparator(const char* text);
// folder + "\" + name; no "\" when the folder is empty or ends in a separator.
CString JoinPath(const char* folder, const char* name);
// The same with "/", for URLs.
CString JoinUrlPath(const char* folder, const char* name);
// Appends "\" unless the path ends in one; an empty path stays empty.
CString AddBackslash(const char* path);
// Removes one trailing "\".
CString RemoveBackslash(const char* path);
// The folder of a file path without the trailing separator ("a\b\c.txt" gives
// "a\b"); the root separator itself for a file in the root; "" without folder.
CString GetFolderPart(const char* path);
// The file name and extension of a path: the text after its last '\', '/' or
// ':' ("c:\a\b.txt" gives "b.txt").
CString GetFileNamePart(const char* path);
