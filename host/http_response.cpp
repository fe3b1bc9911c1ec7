#include "host/http_response.h"

#include <strings.h>

#include <algorithm>
#include <vector>

#include "platform/decimal.h"

const char kDefaultPageType[] = "text/html; charset=Shift_JIS";

namespace {

// Header names are RFC 9110 tokens.
bool IsTokenChar(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  return c && std::string("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string::npos;
}

bool IsHeaderName(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    if (!IsTokenChar(c)) return false;
  }
  return true;
}

// Framing belongs to the server, which sends exactly the bytes it has, and
// so do the headers it puts on every response.
bool ServerOwned(const std::string& name) {
  static const char* const kOwned[] = {
      "Content-Length", "Transfer-Encoding",      "Connection",
      "Keep-Alive",     "X-Content-Type-Options", "Referrer-Policy"};
  for (const char* owned : kOwned) {
    if (strcasecmp(name.c_str(), owned) == 0) return true;
  }
  return false;
}

std::string TrimBlanks(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

struct HeaderLine {
  std::string name;
  std::string value;
};

// Splits the header part into lines; returns the offset just past the empty
// line that ends it (the size when there is none).
size_t SplitHeaderPart(const std::string& part, std::vector<HeaderLine>* lines) {
  size_t pos = 0;
  while (pos < part.size()) {
    size_t nl = part.find('\n', pos);
    size_t end = nl == std::string::npos ? part.size() : nl;
    std::string line = part.substr(pos, end - pos);
    pos = nl == std::string::npos ? part.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) return pos;
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    lines->push_back({line.substr(0, colon), TrimBlanks(line.substr(colon + 1))});
  }
  return part.size();
}

void FreeBody(void* body) {
  delete static_cast<std::string*>(body);
}

}  // namespace

void AddCommonHeaders(MHD_Response* response) {
  MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
  MHD_add_response_header(response, "Referrer-Policy", "no-referrer");
}

ResponsePtr MakeBufferResponse(std::string body, const char* contentType) {
  // The response owns the body, so a large one is not copied again.
  std::string* owned = new std::string(std::move(body));
  ResponsePtr r(MHD_create_response_from_buffer_with_free_callback_cls(owned->size(), owned->data(),
                                                                       &FreeBody, owned));
  if (!r) {
    delete owned;
    return r;
  }
  if (contentType) MHD_add_response_header(r.get(), "Content-Type", contentType);
  AddCommonHeaders(r.get());
  return r;
}

ResponsePtr MakeStatusResponse(int status, uint64_t* bytes) {
  const char* phrase = MHD_get_reason_phrase_for(static_cast<unsigned>(status));
  std::string body = std::to_string(status) + " " + (phrase && *phrase ? phrase : "Error") + "\n";
  *bytes = body.size();
  return MakeBufferResponse(std::move(body), "text/plain; charset=us-ascii");
}

namespace {

const std::string kDefaultPageTypeText = kDefaultPageType;

// "text/html" with no parameter, in any letter case, blanks around.
bool IsBareHtmlType(const std::string& value) {
  size_t first = value.find_first_not_of(" \t");
  size_t last = value.find_last_not_of(" \t");
  if (first == std::string::npos) return false;
  return strcasecmp(value.substr(first, last - first + 1).c_str(), "text/html") == 0;
}

}  // namespace

// Pages of the modules show mail: none is kept by the browser, so Back
// after a logout shows nothing of the mailbox.
const char kModuleCacheControl[] = "no-store";

namespace {

// The module's header lines on r, with the type and cache rules of every
// module answer.
void AddModuleHeaders(MHD_Response* r, const std::vector<HeaderLine>& lines) {
  bool hasType = false;
  for (const HeaderLine& h : lines) {
    if (!IsHeaderName(h.name) || ServerOwned(h.name)) continue;
    if (strcasecmp(h.name.c_str(), "Cache-Control") == 0) continue;
    bool isType = strcasecmp(h.name.c_str(), "Content-Type") == 0;
    // Every page the modules write is Shift_JIS; the pages that name their
    // type (default, bare error and parse-error pages) say only text/html.
    const std::string& value = isType && IsBareHtmlType(h.value) ? kDefaultPageTypeText : h.value;
    if (MHD_add_response_header(r, h.name.c_str(), value.c_str()) != MHD_YES) continue;
    if (isType) hasType = true;
  }
  if (!hasType) MHD_add_response_header(r, "Content-Type", kDefaultPageType);
  MHD_add_response_header(r, "Cache-Control", kModuleCacheControl);
}

// Text after the header part's empty line belongs to the body, before it.
void SplitModuleAnswer(const std::string& headerPart, std::vector<HeaderLine>* lines,
                       std::string* body) {
  size_t bodyStart = SplitHeaderPart(headerPart, lines);
  if (bodyStart < headerPart.size()) body->insert(0, headerPart, bodyStart, std::string::npos);
}

// Blocks of a streamed answer as the library asks for them.
ssize_t ReadStream(void* cls, uint64_t pos, char* buf, size_t max) {
  return (*static_cast<std::shared_ptr<AnswerStream>*>(cls))->Read(buf, max);
}

// The body length the module's Content-Length gives, when it is a plain
// number no smaller than what is already written; else unknown. With it the
// library sends the answer in whole blocks instead of chunks that fit the
// connection's small buffer. A module that then writes less has its
// connection closed before the length is reached, which the client sees as
// a broken answer, and what it writes beyond the length is refused.
uint64_t DeclaredLength(const std::vector<HeaderLine>& lines, size_t written) {
  for (const HeaderLine& h : lines) {
    if (strcasecmp(h.name.c_str(), "Content-Length") != 0) continue;
    int64_t length = 0;
    if (!decimal::Parse(h.value.c_str(), decimal::DigitsOnly(0, INT64_MAX), &length) ||
        uint64_t(length) < written)
      break;
    return uint64_t(length);
  }
  return MHD_SIZE_UNKNOWN;
}

void FreeStream(void* cls) {
  auto* stream = static_cast<std::shared_ptr<AnswerStream>*>(cls);
  (*stream)->Abandon();
  delete stream;
}

}  // namespace

uint64_t BodyStillOwed(const std::string& headerPart) {
  std::vector<HeaderLine> lines;
  const size_t carried = headerPart.size() - SplitHeaderPart(headerPart, &lines);
  const uint64_t declared = DeclaredLength(lines, carried);
  return declared == MHD_SIZE_UNKNOWN ? declared : declared - carried;
}

ResponsePtr MakeModuleResponse(const std::string& headerPart, std::string body, uint64_t* bytes) {
  std::vector<HeaderLine> lines;
  SplitModuleAnswer(headerPart, &lines, &body);
  *bytes = body.size();
  ResponsePtr r = MakeBufferResponse(std::move(body), nullptr);
  if (r) AddModuleHeaders(r.get(), lines);
  return r;
}

ResponsePtr MakeModuleStreamResponse(const std::string& headerPart, std::string body,
                                     MHD_Connection* c, std::shared_ptr<AnswerStream>* stream) {
  constexpr size_t kBlock = 64 * 1024;
  std::vector<HeaderLine> lines;
  SplitModuleAnswer(headerPart, &lines, &body);
  const uint64_t size = DeclaredLength(lines, body.size());
  *stream = std::make_shared<AnswerStream>(c, std::move(body));
  auto* held = new std::shared_ptr<AnswerStream>(*stream);
  // The library holds a buffer of the block's size for the answer: a short
  // answer of known length gets one no larger than itself.
  const size_t block =
      size == MHD_SIZE_UNKNOWN ? kBlock : size_t(std::clamp<uint64_t>(size, 1, kBlock));
  ResponsePtr r(MHD_create_response_from_callback(size, block, &ReadStream, held, &FreeStream));
  if (!r) {
    FreeStream(held);
    return r;
  }
  AddCommonHeaders(r.get());
  AddModuleHeaders(r.get(), lines);
  return r;
}
