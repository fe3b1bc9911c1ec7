// The message files of a POP3 server on this machine, which its "XFLN"
// replies name. A name is read only when it lies inside the spool root the
// installation configured: the server's reply must not open any other file.
#pragma once
#include "platform/cstring.h"
#include "platform/types.h"

class CMimeEntity;

// The path of the file a reply names: an absolute name as it stands, a
// relative one below the root. false when the root is empty or the resolved
// path does not lie inside it.
bool ResolveSpoolFile(const char* root, const char* name, CString& path);

// The header lines up to and including the first empty line (lines of at
// most 1023 bytes); the entity's size becomes the file's size.
bool ReadSpoolHeaders(const char* path, CMimeEntity& entity);
// The whole message: a lone "." ends it, a leading dot is dropped; the
// entity's size becomes the file's size.
bool ReadSpoolMessage(const char* path, CMimeEntity& entity);
