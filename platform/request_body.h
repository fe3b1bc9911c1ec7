// The body of a POST as the dispatch layer takes it from the server.
#pragma once
#include <string>

#include "platform/extension_block.h"

// Reads the body: the bytes the server already holds, then more until the
// announced length is in or a read gives nothing. body holds only bytes
// really received. Returns 0, or the status of a refusal that sends no page:
// 413 when the length is unknown, 400 when more arrived than was announced.
int ReadRequestBody(QN_EXTENSION_CONTROL_BLOCK* ecb, std::string& body);
