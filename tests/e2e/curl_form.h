// Form posts through /usr/bin/curl to the real qnhttpd: multipart/form-data
// as curl builds it from -F and --form-string arguments, or a body written
// by hand (--data-binary) for what curl cannot produce.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/http_harness.h"

namespace e2e {

bool CurlIsInstalled();

// Posts to http://127.0.0.1:<port>/bin/<target> with the browser's user agent
// of FormSession, the session cookie when digest is not empty, and args after
// curl's own. The reply's status and body (no headers); status 0 when curl
// could not get an answer.
HttpReply CurlPost(uint16_t port, const std::string& target, const std::string& digest,
                   const std::vector<std::string>& args);

// The same with a multipart body as given, under that boundary.
HttpReply CurlPostBody(uint16_t port, const std::string& target, const std::string& digest,
                       const std::string& boundary, const std::string& body);

}  // namespace e2e
