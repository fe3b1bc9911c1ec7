// Where a page template is read from: the requested name joined to the form
// folder of a level must, once "." and ".." are resolved, lie inside that
// folder, both as a path and on disk (links resolved). The comparison is
// exact, so no letter-case or sibling-folder trick leads out of it.
#pragma once
#include <string>

#include "platform/cstring.h"
#include "platform/file_descriptor.h"
#include "platform/file_version.h"

// The longest absolute template path that is accepted.
constexpr int kMaxTemplatePath = 259;

// folder: the form folder; name: the template's name (sub-folders allowed).
// The file on disk, links resolved, when the name lies inside the folder
// and exists there; empty otherwise. Opening this very path without
// following a link opens what was checked.
std::string TemplateFileOnDisk(const char* folder, const char* name);

// Opens that file for reading: fd and version are the file checked, path
// names it on disk (the key its kept text goes by). A name found below the
// folder exactly as written and through no link is opened in one lookup;
// any other goes through TemplateFileOnDisk. false when it is not a regular
// file inside the folder.
bool OpenTemplateFile(const char* folder, const char* name, std::string& path, FileDescriptor* fd,
                      FileVersion* version);
