// The request target as sent ("/path?query"), split and decoded once.
#pragma once
#include <string>
#include <vector>

struct RequestTarget {
  std::string rawPath;                // as sent, before '?'
  std::string query;                  // raw, without '?'
  std::string path;                   // percent-decoded
  std::vector<std::string> segments;  // path split at '/'
};

enum class TargetStatus {
  kOk,
  kMalformed,  // not origin-form, a bad escape, a NUL or control byte, '\', "." or ".."
};

TargetStatus ParseRequestTarget(const char* uri, RequestTarget* out);
