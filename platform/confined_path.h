// Path confinement: whether a name joined under a folder stays inside it, and
// opening such a file without following a link out. Every check of the kind
// goes through here, so there is one answer to "is this inside that".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cstring.h"
#include "platform/file_descriptor.h"
#include "platform/file_version.h"
#include "platform/types.h"

namespace confined {

typedef std::vector<std::string> Components;

// Adds parts to out with "." dropped and ".." taking back the last component
// of out; false when ".." finds none left.
bool AppendNormalised(const Components& parts, Components& out);

// The components of an absolute CP932 path with "." and ".." resolved, a
// relative one taken from the working folder; false above the root.
bool Normalise(const char* path, Components& out);

// '/' before each component ("/" for none).
CString JoinAbsolute(const Components& parts);

// True when no component of a relative path is "." or "..".
bool HasNoDotComponent(const char* path);

// The path on disk with every link resolved; empty when it does not exist.
std::string RealPath(const std::string& diskPath);

// path lies strictly below folder, compared byte for byte.
bool IsBelow(const std::string& path, const std::string& folder);
bool IsBelow(const Components& path, const Components& folder);

// RealPath of the CP932 path's name on disk (fsys::ToDiskPath), its letter
// case searched for only when it is not there as written.
std::string RealPathOf(const char* path);

// The absolute path on disk of a CP932 path, with the links of its existing
// part resolved and "." and ".." removed; empty when it cannot be resolved.
std::string ResolveOnDisk(const char* path);

// Follows UTF-8 names down from a folder on disk, each taken as it is or
// else as the first entry matching it ignoring ASCII case; empty when one is
// missing. *metLink is set when any of them is a symbolic link.
std::string WalkNames(std::string folder, const Components& names, bool* metLink);

// Opens a regular file for reading, never through a link as its last
// component; false otherwise. *size, when given, is set to its length.
bool OpenRegularFile(const std::string& diskPath, FileDescriptor* file, uint64_t* size);
// The same, with the version of the file opened (file_version.h).
bool OpenRegularFileWithVersion(const std::string& diskPath, FileDescriptor* file,
                                FileVersion* version);

// Opens the regular file that names (no "." or ".." among them) lead to
// below an open folder, in one step, when every name exists exactly as
// spelled and none is a symbolic link; false otherwise, also where the
// kernel cannot check that, and the caller then walks the names itself.
bool OpenPlainBelow(int folderFd, const Components& names, FileDescriptor* file, uint64_t* size);
// The same, with the version of the file opened.
bool OpenPlainBelowWithVersion(int folderFd, const Components& names, FileDescriptor* file,
                               FileVersion* version);

// Opens the regular file at the absolute CP932 path when it is the folder
// (as written, links to it followed) and then plain names, each there as
// spelled and none a link: the file is then strictly inside the folder
// whatever leads to it. false otherwise, leaving it to the full check
// (OpenFileInside and its kind), which resolves links and letter case.
bool OpenPlainlyInside(const char* path, const char* folder, FileDescriptor* file,
                       FileVersion* version);

}  // namespace confined

// True when path lies strictly below folder, both resolved on disk.
bool IsPathInside(const char* path, const char* folder);
// True when path is a folder (links followed) strictly below folder: a
// plain folder one name below it is seen in one lookup.
bool IsDirectoryInside(const char* path, const char* folder);
// True when both name the same place once resolved on disk.
bool IsSamePath(const char* a, const char* b);
// Opens path for reading when, links resolved, it is a regular file strictly
// below folder; what is opened is the file that was checked, never a link.
bool OpenFileInside(const char* path, const char* folder, FileDescriptor* file);
