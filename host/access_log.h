// One line per request on stderr: client, method, path (never the query,
// which may hold a session digest), status, body bytes, milliseconds.
#pragma once
#include <cstdint>
#include <string>

void WriteAccessLine(const std::string& client, const std::string& method,
                     const std::string& rawPath, int status, uint64_t bytes, int64_t millis);
