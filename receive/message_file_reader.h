// A message file read into a message entity.
#pragma once
#include "platform/types.h"

class CMimeEntity;

// Feeds the entity every line of the file (CR, LF and CR LF end a line, one
// Ctrl-Z byte is dropped, lines may be of any length) and finishes the
// parse. false when the file cannot be opened.
bool ReadMessageFile(const char* path, CMimeEntity& entity);
