// Building the responses the server queues: the headers every response
// carries, the host's own short answers, and a module's answer assembled
// from its status, header part and body.
#pragma once
#include <microhttpd.h>

#include <cstdint>
#include <memory>
#include <string>

#include "host/answer_stream.h"

struct ResponseDeleter {
  void operator()(MHD_Response* r) const { MHD_destroy_response(r); }
};
using ResponsePtr = std::unique_ptr<MHD_Response, ResponseDeleter>;

// Content type a module's page gets when its header part names none.
extern const char kDefaultPageType[];

// nosniff and no-referrer, on every response.
void AddCommonHeaders(MHD_Response* response);

// A response owning body, with the common headers and contentType
// (none when null).
ResponsePtr MakeBufferResponse(std::string body, const char* contentType);

// The host's own answer for status (404, 405, ...): a one-line text page.
// bytes receives the body's size.
ResponsePtr MakeStatusResponse(int status, uint64_t* bytes);

// A module's answer: its header lines (those the server owns, such as
// Content-Length, are dropped; text after the header part's empty line
// belongs to the body), the default content type when it gave none, and body.
ResponsePtr MakeModuleResponse(const std::string& headerPart, std::string body, uint64_t* bytes);

// The body bytes a module's header part promises beyond the body text it
// carries itself: its Content-Length less that text; MHD_SIZE_UNKNOWN when
// it declares no usable length.
uint64_t BodyStillOwed(const std::string& headerPart);

// The same for an answer that goes out as the module writes it, read from
// stream in blocks; body: what the module wrote before.
ResponsePtr MakeModuleStreamResponse(const std::string& headerPart, std::string body,
                                     MHD_Connection* c, std::shared_ptr<AnswerStream>* stream);
