// A stand-in extension module for the host's tests: it answers with what the
// host handed it, or answers in the way its query asks, so each path of the
// control block can be checked without the real modules.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/extension_block.h"
#include "platform/registry.h"
#include "platform/types.h"

namespace {

void Write(QN_EXTENSION_CONTROL_BLOCK* ecb, const std::string& text) {
  uint32_t n = static_cast<uint32_t>(text.size());
  ecb->WriteClient(ecb->ConnID, text.data(), &n);
}

void Header(QN_EXTENSION_CONTROL_BLOCK* ecb, const char* status, const char* headers) {
  ecb->SendResponseHeader(ecb->ConnID, status, headers);
}

std::string Variable(QN_EXTENSION_CONTROL_BLOCK* ecb, const char* name) {
  char buf[4096];
  uint32_t size = sizeof buf;
  if (!ecb->GetServerVariable(ecb->ConnID, name, buf, &size)) return std::string("(none)");
  return std::string(buf);
}

// What the host handed over, one "name=value" line each.
std::string Describe(QN_EXTENSION_CONTROL_BLOCK* ecb) {
  std::string body(reinterpret_cast<const char*>(ecb->lpbData), ecb->cbAvailable);
  unsigned long sum = 0;
  for (unsigned char c : body) sum = (sum * 31 + c) & 0xFFFFFFFFul;
  char more[16];
  uint32_t room = sizeof more;
  ecb->ReadClient(ecb->ConnID, more, &room);
  char tiny[2];
  uint32_t tinySize = sizeof tiny;
  int tinyOk = ecb->GetServerVariable(ecb->ConnID, "REMOTE_ADDR", tiny, &tinySize);
  std::string out;
  out += "name=" QN_ECHO_NAME "\n";
  out += "method=" + std::string(ecb->lpszMethod) + "\n";
  out += "query=" + std::string(ecb->lpszQueryString) + "\n";
  out += "path=" + std::string(ecb->lpszPathInfo) + "\n";
  out += "total=" + std::to_string(ecb->cbTotalBytes) + "\n";
  out += "available=" + std::to_string(ecb->cbAvailable) + "\n";
  out += "sum=" + std::to_string(sum) + "\n";
  out += "readclient=" + std::to_string(room) + "\n";
  if (body.size() <= 256) out += "body=" + body + "\n";
  for (const char* v : {"CONTENT_TYPE", "HTTP_COOKIE", "HTTP_USER_AGENT", "REMOTE_ADDR",
                        "REMOTE_HOST", "NO_SUCH_VARIABLE"}) {
    out += std::string(v) + "=" + Variable(ecb, v) + "\n";
  }
  out += "small_buffer=" + std::to_string(tinyOk) + "," + std::to_string(tinySize) + "\n";
  return out;
}

// The block sizes "&blocks=a,b,..." gives, 4096 without it.
std::vector<long> BlockSizes(const char* query) {
  std::vector<long> sizes;
  const char* p = std::strstr(query, "&blocks=");
  for (p = p ? p + 8 : nullptr; p && *p >= '0' && *p <= '9';) {
    char* end = nullptr;
    long size = strtol(p, &end, 10);
    if (size > 0) sizes.push_back(size);
    p = *end == ',' ? end + 1 : nullptr;
  }
  if (sizes.empty()) sizes.push_back(4096);
  return sizes;
}

// The first item of the query: "word" or "word=number".
std::string Word(const char* query, long* number) {
  std::string q(query);
  q = q.substr(0, q.find('&'));
  size_t eq = q.find('=');
  *number = eq == std::string::npos ? 0 : std::atol(q.c_str() + eq + 1);
  return q.substr(0, eq);
}

// With "&linger=ms" in the query: after its answer the call goes on up to
// ms, until the client has gone, as a module that still ends its session
// with a mail server after the page.
void Linger(QN_EXTENSION_CONTROL_BLOCK* ecb) {
  const char* linger = std::strstr(ecb->lpszQueryString, "&linger=");
  const long ms = linger ? strtol(linger + 8, nullptr, 10) : 0;
  for (long waited = 0; waited < ms; waited += 10) {
    if (QN_HAS_CLIENT_CHECK(ecb) && !ecb->IsClientConnected(ecb->ConnID)) return;
    usleep(10000);
  }
}

}  // namespace

QN_EXPORT int GetExtensionVersion(QN_VERSION_INFO* version) {
  version->dwExtensionVersion = 4u << 16;
  std::snprintf(version->lpszExtensionDesc, QN_MAX_DESC_LEN, "Echo %s", QN_ECHO_NAME);
  return TRUE;
}

QN_EXPORT uint32_t HttpExtensionProc(QN_EXTENSION_CONTROL_BLOCK* ecb) {
  long n = 0;
  std::string word = Word(ecb->lpszQueryString, &n);
  if (word == "echo") {
    Write(ecb, Describe(ecb));
  } else if (word == "target") {
    // Read as every module reads it, through its own copy of the registry.
    CString target;
    bool found =
        RegistryGetValue("HKEY_LOCAL_MACHINE\\Software\\Korvalent\\Quorvane", "Target", target);
    Write(ecb, found ? std::string(target.c_str()) : std::string("(none)"));
  } else if (word == "download") {
    Header(ecb, "200 OK", "Content-Type: octet/stream\r\nContent-Length: 5\r\n\r\n");
    Write(ecb, "hello");
  } else if (word == "headers") {
    Header(ecb, "200 OK",
           "Set-Cookie: Digest=abc; path=/\r\nSet-Cookie: other=1\r\nContent-Length: 999\r\n"
           "Transfer-Encoding: chunked\r\nConnection: keep-alive\r\n"
           "X-Content-Type-Options: sniff\r\nCache-Control: max-age=3600\r\nnot a header "
           "line\r\n\r\n");
    Write(ecb, "body");
  } else if (word == "sent") {
    Header(ecb, (std::to_string(n) + " Whatever").c_str(), "Content-Type: text/plain\r\n\r\n");
    Write(ecb, "sent");
  } else if (word == "status") {
    ecb->dwHttpStatusCode = static_cast<uint32_t>(n);
    return QN_STATUS_ERROR;
  } else if (word == "fail") {
    return QN_STATUS_ERROR;
  } else if (word == "sleep") {
    usleep(static_cast<useconds_t>(n) * 1000);
    Write(ecb, "slept");
  } else if (word == "untilgone") {
    // Works up to n ms as a long page would, asking the host now and then
    // whether the client is still there.
    std::fprintf(stderr, "echo module " QN_ECHO_NAME " works until the client goes\n");
    std::fflush(stderr);
    bool gone = false;
    for (long waited = 0; waited < n && !gone; waited += 10) {
      gone = QN_HAS_CLIENT_CHECK(ecb) && !ecb->IsClientConnected(ecb->ConnID);
      if (!gone) usleep(10000);
    }
    Header(ecb, gone ? "204 Client Gone" : "200 OK", "Content-Type: text/plain\r\n\r\n");
    if (!gone) Write(ecb, "stayed");
  } else if (word == "stream") {
    // A page of n bytes after its header, written a block at a time as a
    // module writes a download; stops when the host takes no more. With
    // "&length=m" the header gives m as its Content-Length; with
    // "&blocks=a,b,..." the blocks have those sizes in turn (else 4096);
    // with "&linger=ms" the call then goes on as Linger says.
    const char* length = std::strstr(ecb->lpszQueryString, "&length=");
    std::string headers = "Content-Type: text/plain\r\n";
    if (length)
      headers += "Content-Length: " + std::to_string(strtol(length + 8, nullptr, 10)) + "\r\n";
    Header(ecb, "200 OK", (headers + "\r\n").c_str());
    std::vector<long> sizes = BlockSizes(ecb->lpszQueryString);
    std::string block;
    long done = 0;
    for (size_t turn = 0; done < n; ++turn) {
      block.resize(size_t(std::min(sizes[turn % sizes.size()], n - done)));
      for (size_t i = 0; i < block.size(); ++i) block[i] = char('a' + (done + long(i)) % 26);
      uint32_t size = uint32_t(block.size());
      if (!ecb->WriteClient(ecb->ConnID, block.data(), &size)) break;
      done += long(block.size());
    }
    Linger(ecb);
  } else if (word == "big") {
    std::string chunk(1000, 'x');
    for (long left = n; left > 0; left -= 1000) {
      Write(ecb, left >= 1000 ? chunk : chunk.substr(0, static_cast<size_t>(left)));
    }
  } else {
    Write(ecb, "echo default page of " QN_ECHO_NAME "\r\n");
  }
  return QN_STATUS_SUCCESS;
}

QN_EXPORT int TerminateExtension(uint32_t flags) {
  std::string line = "echo module " QN_ECHO_NAME " terminated\n";
  ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
  return TRUE;
}
