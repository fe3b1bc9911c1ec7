// The file an embedded message (a message/rfc822 part) is kept in, in its
// part's folder of the user's cache: the message page links to it and the
// compose page offers it to the send command, which attaches the file as it
// is. Both write it the same way, whichever comes first.
#pragma once
#include "mail/mime/folder_location.h"

class CMimeEntity;

constexpr const char kEmbeddedMessageFile[] = "message.dat";

// Writes the part's body, the embedded message as stored, to
// base + location + "message.dat" when that file is missing. false when it
// could not be written, or when base or location is empty or location holds
// a "." or ".." component (it would leave the message's own folder).
bool WriteEmbeddedMessageFile(CMimeEntity& part, const CFolderLocation& base,
                              const CFolderLocation& location);
