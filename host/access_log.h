// One line per request on stderr: local time with its zone, client, method,
// path, the module's command and result code, status, body bytes,
// milliseconds. The result code tells a refused login (9) from a good one (0),
// which the status cannot. Never the
// rest of the query, which may hold a session digest.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

struct AccessEntry {
  time_t when = 0;
  std::string client;
  std::string method;
  std::string rawPath;
  std::string command;  // empty: no module command ("-")
  int result = -1;      // the module's result code; -1: none ("-")
  int status = 0;       // 0: no answer was queued ("-")
  uint64_t bytes = 0;
  int64_t millis = 0;
};

// The command a module request names: the query's first word, up to the
// first '&' or '=', or the value of a leading MfcISAPICommand field (a form
// sent by GET).
std::string CommandOfQuery(const std::string& query);

// The line for entry, with its line end.
std::string FormatAccessLine(const AccessEntry& entry);

void WriteAccessLine(const AccessEntry& entry);
