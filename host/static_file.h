// Opening a routed file inside the installation folder. Each missing path
// component is found ignoring ASCII case (the names were made on a system
// that ignores it); the resolved file must lie inside the resolved served
// folder, which must lie inside the installation, so no symlink leads out.
#pragma once
#include <cstdint>
#include <string>

#include "host/static_rules.h"
#include "platform/file_descriptor.h"

// Opens the regular file of route under installDir (a resolved path, open as
// installFd, or -1); false when it does not exist, is not a regular file or
// lies outside its folder.
// plain (when given) tells whether the file opened is the one the names of
// StaticRelativePath lead to as spelled, with no link on the way.
bool OpenStaticFile(const std::string& installDir, int installFd, const StaticRoute& route,
                    FileDescriptor* file, uint64_t* size, bool* plain = nullptr);

// The names of route from the installation folder, joined by '/'.
std::string StaticRelativePath(const StaticRoute& route);
