/*
 * Runs /usr/bin/curl as a child process to post to the local server, collecting the reply through
 * files in a temporary folder. CurlPost builds curl's argument list; CurlPostBody writes a
 * hand-made body to a file and passes it to CurlPost with its own Content-Type.
 */
#include "tests/e2e/curl_form.h"

#include <unistd.h>

#include <cstdlib>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace e2e {

namespace {

const char kCurl[] = "/usr/bin/curl";

}  // namespace

bool CurlIsInstalled() {
  return access(kCurl, X_OK) == 0;
}

HttpReply CurlPost(uint16_t port, const std::string& target, const std::string& digest,
                   const std::vector<std::string>& args) {
  ::TempFolder folder;
  const std::string body = folder.Join("body"), status = folder.Join("status");
  // --output puts the body in its file; --write-out prints only the status code, which the status
  // file then holds.
  std::vector<std::string> argv = {kCurl,          "--silent",          "--max-time", "120",
                                   "--user-agent", FormSession::kAgent, "--output",   body,
                                   "--write-out",  "%{http_code}"};
  if (!digest.empty()) argv.insert(argv.end(), {"--cookie", "Digest=" + digest});
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back("http://127.0.0.1:" + std::to_string(port) + "/bin/" + target);
  HttpReply reply;
  const pid_t pid = SpawnProcess(argv, "", status);
  // A failed spawn or a nonzero curl exit returns the reply untouched, with nothing read.
  if (pid < 0 || WaitForExit(pid) != 0) return reply;
  // Text such as "403" gives 403; unparsable text gives 0.
  reply.status = std::atoi(ReadFileBytes(status).c_str());
  reply.body = ReadFileBytes(body);
  return reply;
}

HttpReply CurlPostBody(uint16_t port, const std::string& target, const std::string& digest,
                       const std::string& boundary, const std::string& body) {
  ::TempFolder folder;
  const std::string path = folder.Join("request");
  WriteFileBytes(path, body);
  // The "@" makes curl read the body from the file, and --data-binary sends its bytes unchanged.
  // The folder outlives the call, since CurlPost waits for curl to exit.
  return CurlPost(port, target, digest,
                  {"--header", "Content-Type: multipart/form-data; boundary=" + boundary,
                   "--data-binary", "@" + path});
}

}  // namespace e2e
