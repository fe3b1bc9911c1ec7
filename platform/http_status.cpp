/*
 * Maps a status code to its reason phrase by a linear search of a fixed table, and builds the
 * status line from it.
 */
#include "platform/http_status.h"

namespace {

struct Reason {
  DWORD status;
  const char* text;
};

constexpr Reason kReasons[] = {
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {204, "No Content"},
    {301, "Moved Permanently"},
    {302, "Moved Temporarily"},
    {304, "Not Modified"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {413, "Request entity was too large"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
};

}  // namespace

const char* GetReasonPhrase(DWORD status) {
  for (const Reason& reason : kReasons) {
    if (reason.status == status) return reason.text;
  }
  return nullptr;
}

std::string MakeStatusLine(DWORD& status) {
  const char* phrase = GetReasonPhrase(status);
  if (!phrase) {
    // An unknown status, such as 418, goes out as "200 OK", and the caller's status is rewritten
    // to 200 so the code it later reports matches the line sent.
    status = 200;
    phrase = "OK";
  }
  return std::to_string(status) + " " + phrase;
}
