// Where a page template is read from: the requested name joined to the form
// folder of a level must, once "." and ".." are resolved, lie inside that
// folder, both as a path and on disk (links resolved). The comparison is
// exact, so no letter-case or sibling-folder trick leads out of it.
#pragma once
#include <string>

#include "platform/cstring.h"
#include "platform/types.h"

// The longest absolute template path that is accepted.
constexpr int kMaxTemplatePath = 259;

// folder: the form folder; name: the template's name (sub-folders allowed).
// true with the normalised path to open when the file lies inside the folder
// and exists; false otherwise.
bool ResolveTemplatePath(const char* folder, const char* name, CString& path);

// The file on disk, links resolved, that ResolveTemplatePath accepts for
// folder and name; empty when it refuses them. Opening this very path
// without following a link opens what was checked.
std::string TemplateFileOnDisk(const char* folder, const char* name);

// The absolute form of a path with "." and ".." resolved and '/' between
// components; false when ".." would climb above the root.
bool NormalisePath(const char* path, CString& normalised);
