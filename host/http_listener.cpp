#include "host/http_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#include "base/content_disposition.h"
#include "host/access_log.h"
#include "host/cache_access.h"
#include "host/client_connection.h"
#include "host/extension_request.h"
#include "host/http_response.h"
#include "host/origin_check.h"
#include "host/request_target.h"
#include "host/static_file.h"
#include "host/static_rules.h"
#include "platform/decimal.h"
#include "platform/descriptor_io.h"
#include "platform/unnamed_file.h"

namespace {

constexpr unsigned kIdleSeconds = 60;

// Connections the library takes beyond the limit, so that a client over it
// hears 503 (or takes the place of an idle one) instead of being cut off.
constexpr unsigned kOverLimit = 256;

// What the library keeps for each connection, all of it resident once used:
// 10,000 idle keep-alive connections stay under 100 MB. It holds the request
// head in half of it, so a head over about 3.5 KB is answered 431.
constexpr size_t kConnectionMemory = 8 * 1024;

// A body larger than this goes to a file as it arrives: what bodies in
// flight hold in memory stays bounded by the connection limit.
constexpr uint64_t kBodyInMemory = 64 * 1024;

// A module's answer larger than this goes out as the module writes it.
constexpr size_t kAnswerInMemory = 64 * 1024;

// Where "/" leads: the login page, generated from the system level's templates.
const char kLoginPageUrl[] = "/bin/qnshare?GenerateHtml&FileName=login.kpx";

using Clock = std::chrono::steady_clock;

}  // namespace

// What the server keeps of one connection.
struct ConnectionContext {
  ConnectionDeadlines::Entry* deadline = nullptr;
  std::string counted;      // the peer address counted for it, "" for none
  bool turnedAway = false;  // over the limit with no waiting connection to close
};

// What the server keeps of one request between the calls for it.
struct RequestState {
  Clock::time_point start = Clock::now();
  time_t received = time(nullptr);
  std::string uri;
  std::string client;
  std::string method;
  bool started = false;
  int refusal = 0;       // the host's own answer, decided from the head
  uint64_t dropped = 0;  // body bytes of a request that no module reads
  ConnectionContext* connection = nullptr;
  bool clientCounted = false;  // a proxied client's request, counted
  RequestTarget target;
  const ExtensionModule* module = nullptr;
  ExtensionInput input;
  MHD_Connection* conn = nullptr;
  HttpListener* listener = nullptr;
  bool working = false;                  // on a worker, the connection suspended
  bool handedBack = false;               // its answer back from the worker, counted
  ResponsePtr answer;                    // the module's, ready to queue
  std::shared_ptr<AnswerStream> stream;  // when it goes out as it is written
  int answerStatus = 0;
  uint64_t answerBytes = 0;
  int status = 0;
  int result = -1;  // the module's result code
  uint64_t bytes = 0;
};

namespace {

std::string ClientAddress(MHD_Connection* c) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  if (!info || !info->client_addr || info->client_addr->sa_family != AF_INET) return std::string();
  const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(info->client_addr);
  char text[INET_ADDRSTRLEN] = "";
  inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
  return text;
}

const char* Header(MHD_Connection* c, const char* name) {
  return MHD_lookup_connection_value(c, MHD_HEADER_KIND, name);
}

MHD_Result CollectCookie(void* cls, MHD_ValueKind kind, const char* key, const char* value) {
  if (strcasecmp(key, MHD_HTTP_HEADER_COOKIE) == 0 && value) {
    std::string* all = static_cast<std::string*>(cls);
    if (!all->empty()) *all += "; ";
    *all += value;
  }
  return MHD_YES;
}

std::string CookieHeader(MHD_Connection* c) {
  std::string all;
  MHD_get_connection_values(c, MHD_HEADER_KIND, &CollectCookie, &all);
  return all;
}

MHD_Result CollectForwardedFor(void* cls, MHD_ValueKind kind, const char* key, const char* value) {
  if (strcasecmp(key, "X-Forwarded-For") == 0 && value) {
    std::string* all = static_cast<std::string*>(cls);
    if (!all->empty()) *all += ",";
    *all += value;
  }
  return MHD_YES;
}

// Every X-Forwarded-For line, in order, as one list.
std::string ForwardedFor(MHD_Connection* c) {
  std::string all;
  MHD_get_connection_values(c, MHD_HEADER_KIND, &CollectForwardedFor, &all);
  return all;
}

ConnectionContext* ContextOf(MHD_Connection* c) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return info ? static_cast<ConnectionContext*>(info->socket_context) : nullptr;
}

ConnectionDeadlines::Entry* DeadlineOf(const RequestState* r) {
  return r->connection ? r->connection->deadline : nullptr;
}

// The server variables a module may ask for, those the request has.
void CollectVariables(MHD_Connection* c, const std::string& client, ExtensionInput* in) {
  if (const char* v = Header(c, MHD_HTTP_HEADER_CONTENT_TYPE))
    in->variables.emplace_back("CONTENT_TYPE", v);
  std::string cookie = CookieHeader(c);
  if (!cookie.empty()) in->variables.emplace_back("HTTP_COOKIE", cookie);
  if (const char* v = Header(c, MHD_HTTP_HEADER_USER_AGENT))
    in->variables.emplace_back("HTTP_USER_AGENT", v);
  in->variables.emplace_back("REMOTE_ADDR", client);
  // No name lookup is configured, so the host is known by its address.
  in->variables.emplace_back("REMOTE_HOST", client);
}

bool KnownMethod(const std::string& m) {
  return m == "GET" || m == "HEAD" || m == "POST";
}

// The body length the request announces: Content-Length, or unknown for a
// chunked body and for a POST that states none.
uint64_t AnnouncedLength(MHD_Connection* c, const std::string& method) {
  const char* te = Header(c, MHD_HTTP_HEADER_TRANSFER_ENCODING);
  if (te) return QN_UNKNOWN_LENGTH;
  const char* cl = Header(c, MHD_HTTP_HEADER_CONTENT_LENGTH);
  if (!cl) return method == "POST" ? QN_UNKNOWN_LENGTH : 0;
  if (!*cl) return 0;
  decimal::Rules rules = decimal::DigitsOnly(0, INT64_MAX);
  rules.wholeText = false;
  rules.saturate = true;
  int64_t n = 0;
  const char* end = nullptr;
  if (!decimal::Parse(cl, rules, &n, &end)) return QN_UNKNOWN_LENGTH;
  // Too many digits say too long even when other text follows them.
  if (uint64_t(n) >= QN_UNKNOWN_LENGTH) return UINT64_MAX;  // beyond any limit
  return *end ? QN_UNKNOWN_LENGTH : uint64_t(n);
}

// Small files go out from memory with their headers in one send; larger
// ones are streamed from the descriptor, which the response then owns.
ResponsePtr MakeFileResponse(FileDescriptor* fd, uint64_t size) {
  constexpr uint64_t kInMemory = 64 * 1024;
  if (size > kInMemory) {
    ResponsePtr response(MHD_create_response_from_fd64(size, fd->Get()));
    if (!response) return response;
    fd->Release();
    AddCommonHeaders(response.get());
    return response;
  }
  std::string body(static_cast<size_t>(size), '\0');
  // The descriptor was just opened, so it reads from the start.
  if (fdio::ReadFull(fd->Get(), &body[0], body.size()) != static_cast<ssize_t>(body.size())) {
    return ResponsePtr();
  }
  return MakeBufferResponse(std::move(body), nullptr);
}

// A disk too full for the body file must not cost the user the module's page
// that says the disk is full: the body then stays in memory, as it came.
bool BodyBackToMemory(ExtensionInput* in) {
  in->body.resize(static_cast<size_t>(in->fileBytes));
  if (in->fileBytes && pread(in->bodyFile->Get(), &in->body[0], in->body.size(), 0) !=
                           static_cast<ssize_t>(in->body.size())) {
    return false;
  }
  in->bodyFile.reset();
  in->fileBytes = 0;
  return true;
}

// The cores this process may run on (fewer than the machine's when it is
// pinned): the threads are sized from them.
unsigned UsableCores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<unsigned>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

AccessEntry AccessEntryOf(const RequestState& r) {
  AccessEntry entry;
  entry.when = r.received;
  entry.client = r.client;
  entry.method = r.method;
  entry.rawPath = r.uri.substr(0, r.uri.find('?'));
  if (r.module) entry.command = CommandOfQuery(r.target.query);
  entry.result = r.result;
  entry.status = r.status;
  entry.bytes = r.bytes;
  entry.millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - r.start).count();
  return entry;
}

MHD_Result Queue(MHD_Connection* c, RequestState* r, int status, ResponsePtr response,
                 uint64_t bytes) {
  if (!response) return MHD_NO;
  r->status = status;
  r->bytes = r->method == "HEAD" ? 0 : bytes;
  return MHD_queue_response(c, static_cast<unsigned>(status), response.get());
}

// The library holds the answer for as long as the connection sends it.
MHD_Result QueueKept(MHD_Connection* c, RequestState* r, const StaticAnswer& answer) {
  r->status = MHD_HTTP_OK;
  r->bytes = r->method == "HEAD" ? 0 : answer.Size();
  return MHD_queue_response(c, MHD_HTTP_OK, answer.Response());
}

// The headers of a file's answer, which depend on its route alone.
void AddFileHeaders(MHD_Response* response, const StaticRoute& route) {
  const std::string& name = route.rest.back();
  MHD_add_response_header(response, "Content-Type", ContentTypeForName(name));
  // Parts of mail are asked for again each time, as the pages are: after a
  // logout no browser cache shows them.
  if (route.area == StaticArea::kUserCache)
    MHD_add_response_header(response, "Cache-Control", "no-store");
  if (route.area == StaticArea::kUserCache && !IsInlineImage(name)) {
    // The attachment's own name (the file's, as the URL gave it), in both
    // forms, so that browsers save Japanese names whole.
    MHD_add_response_header(response, "Content-Disposition",
                            AttachmentDisposition(name, "attachment").c_str());
    MHD_add_response_header(response, "Content-Security-Policy", "sandbox");
  }
}

}  // namespace

HttpListener::HttpListener(const HostOptions& options, std::string installDir,
                           const ModuleTable& modules)
    : m_options(options),
      m_installDir(std::move(installDir)),
      m_modules(modules),
      m_deadlines(std::chrono::seconds(options.headSeconds), options.minBodyRate),
      m_perAddress(options.maxPerAddress) {
  // The options were checked when parsed.
  if (!options.trustedProxies.empty()) m_proxies.Parse(options.trustedProxies);
  if (!m_installDir.empty())
    m_installFolder.Reset(open(m_installDir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

bool HttpListener::Start(std::string* error) {
  sockaddr_in addr;
  std::memset(&addr, 0, sizeof addr);
  addr.sin_family = AF_INET;
  addr.sin_port = htons(m_options.listenPort);
  inet_pton(AF_INET, m_options.listenAddress.c_str(), &addr.sin_addr);
  // Behind a trusted proxy the proxy's own connections are not limited per
  // address: the host counts clients itself (OnConnection, CountClient).
  const unsigned perAddress = m_proxies.Empty() ? m_options.maxPerAddress : 0;
  const unsigned cores = UsableCores();
  // Files and fixed pages are served on the event threads themselves, so
  // there is one for each core, up to a few.
  const unsigned eventThreads =
      m_options.eventThreads ? m_options.eventThreads : std::clamp(cores, 1u, 8u);
  if (!m_workers.Start(m_options.workers ? m_options.workers : WorkerPool::DefaultSize(cores))) {
    *error = "cannot start the workers";
    return false;
  }
  m_deadlines.OnTick(&HttpListener::OnTick, this);
  m_deadlines.Start();
  m_daemon = MHD_start_daemon(
      MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG,
      m_options.listenPort, nullptr, nullptr, &HttpListener::OnRequest, this,
      MHD_OPTION_THREAD_POOL_SIZE, eventThreads, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
      kConnectionMemory, MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&addr),
      MHD_OPTION_CONNECTION_LIMIT, m_options.maxConnections + kOverLimit,
      MHD_OPTION_PER_IP_CONNECTION_LIMIT, perAddress, MHD_OPTION_CONNECTION_TIMEOUT, kIdleSeconds,
      MHD_OPTION_NOTIFY_CONNECTION, &HttpListener::OnConnection, this, MHD_OPTION_URI_LOG_CALLBACK,
      &HttpListener::OnUri, this, MHD_OPTION_NOTIFY_COMPLETED, &HttpListener::OnCompleted, this,
      MHD_OPTION_UNESCAPE_CALLBACK, &HttpListener::KeepEscapes, this, MHD_OPTION_END);
  if (!m_daemon) {
    m_deadlines.Stop();
    m_workers.Stop();
    *error =
        "cannot listen on " + m_options.listenAddress + ":" + std::to_string(m_options.listenPort);
    return false;
  }
  return true;
}

uint16_t HttpListener::Port() const {
  const MHD_DaemonInfo* info =
      m_daemon ? MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT) : nullptr;
  return info ? info->port : 0;
}

void HttpListener::Stop() {
  // Requests still running see their clients gone and end, so the stop does
  // not wait for their work.
  if (m_daemon) ClientConnection::BeginShutdown();
  // Every suspended connection is resumed by its worker before the stop,
  // and the answers the workers gave back go out before the connections
  // close, within a bound.
  m_workers.Stop();
  const Clock::time_point until = Clock::now() + std::chrono::seconds(1);
  while (m_daemon && m_handedBack.load() > 0 && Clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (m_daemon) MHD_stop_daemon(m_daemon);
  m_daemon = nullptr;
  m_deadlines.Stop();
}

// Called before a connection's socket is closed, so its deadline entry goes
// first. Without trusted proxies the library limits connections per address.
void HttpListener::OnConnection(void* cls, MHD_Connection* c, void** socketContext,
                                MHD_ConnectionNotificationCode code) {
  HttpListener* self = static_cast<HttpListener*>(cls);
  if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
    ConnectionContext* context = static_cast<ConnectionContext*>(*socketContext);
    if (!context) return;
    self->m_deadlines.Closed(context->deadline);
    if (!context->counted.empty()) self->m_perAddress.Release(context->counted);
    delete context;
    *socketContext = nullptr;
    return;
  }
  const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
  if (!info) return;
  ConnectionContext* context = new ConnectionContext;
  context->deadline = self->m_deadlines.Opened(info->connect_fd);
  *socketContext = context;
  self->MakeRoom(context);
  const std::string peer = ClientAddress(c);
  if (self->m_proxies.Empty() || self->m_proxies.Contains(peer)) return;
  if (self->m_perAddress.Acquire(peer)) {
    context->counted = peer;
  } else {
    shutdown(info->connect_fd, SHUT_RDWR);
  }
}

// Over the limit a new client takes the place of the connection that has
// waited longest for a request: a crowd of idle or slow connections never
// turns new clients away. With every connection busy it hears 503.
void HttpListener::MakeRoom(ConnectionContext* context) {
  if (m_deadlines.Live() <= m_options.maxConnections) return;
  if (!m_deadlines.ShutLongestWaiting(context->deadline)) context->turnedAway = true;
}

void HttpListener::OnTick(void* cls, size_t connections) {
  static_cast<HttpListener*>(cls)->m_heap.Observe(connections);
}

// Paths and queries are decoded by the server's own rules, not the library's.
size_t HttpListener::KeepEscapes(void* cls, MHD_Connection* c, char* s) {
  return std::strlen(s);
}

void* HttpListener::OnUri(void* cls, const char* uri, MHD_Connection* c) {
  RequestState* r = new RequestState;
  r->uri = uri ? uri : "";
  r->client = ClientAddress(c);
  r->connection = ContextOf(c);
  r->conn = c;
  r->listener = static_cast<HttpListener*>(cls);
  return r;
}

void HttpListener::OnCompleted(void* cls, MHD_Connection* c, void** reqCls,
                               MHD_RequestTerminationCode code) {
  RequestState* r = static_cast<RequestState*>(*reqCls);
  if (!r) return;
  HttpListener* self = static_cast<HttpListener*>(cls);
  self->m_deadlines.RequestDone(DeadlineOf(r));
  if (r->stream) {
    r->result = r->stream->Result();
    r->bytes = r->method == "HEAD" ? 0 : r->stream->Sent();
  }
  if (r->clientCounted) self->m_perAddress.Release(r->client);
  WriteAccessLine(AccessEntryOf(*r));
  if (r->handedBack) self->m_handedBack.fetch_sub(1);
  delete r;
  *reqCls = nullptr;
}

MHD_Result HttpListener::OnRequest(void* cls, MHD_Connection* c, const char* url,
                                   const char* method, const char* version, const char* upload,
                                   size_t* uploadSize, void** reqCls) {
  HttpListener* self = static_cast<HttpListener*>(cls);
  RequestState* r = static_cast<RequestState*>(*reqCls);
  if (!r) return MHD_NO;
  if (r->working) {
    // Back from the worker: what is left of a body of unknown length is
    // dropped with the connection.
    r->working = false;
    *uploadSize = 0;
    return Queue(c, r, r->answerStatus, std::move(r->answer), r->answerBytes);
  }
  if (!r->started) {
    r->started = true;
    r->method = method;
    self->m_deadlines.HeadDone(DeadlineOf(r));
    return self->Begin(c, r);
  }
  if (*uploadSize) {
    self->m_deadlines.BodyReceived(DeadlineOf(r), *uploadSize);
    return self->TakeBody(r, upload, uploadSize);
  }
  self->m_deadlines.Serving(DeadlineOf(r));
  return self->Finish(c, r);
}

// Decides what the request gets once its head is in. Answers given now,
// before the body, end the connection: they are kept for requests whose body
// is not to be read.
MHD_Result HttpListener::Begin(MHD_Connection* c, RequestState* r) {
  if (r->connection && r->connection->turnedAway) return Answer(c, r, MHD_HTTP_SERVICE_UNAVAILABLE);
  if (!CountClient(c, r)) return Answer(c, r, MHD_HTTP_SERVICE_UNAVAILABLE);
  uint64_t announced = AnnouncedLength(c, r->method);
  if (announced != QN_UNKNOWN_LENGTH && announced > m_options.maxBody)
    return Answer(c, r, MHD_HTTP_CONTENT_TOO_LARGE);
  if (!KnownMethod(r->method)) {
    r->refusal = MHD_HTTP_NOT_IMPLEMENTED;
  } else if (ParseRequestTarget(r->uri.c_str(), &r->target) != TargetStatus::kOk) {
    r->refusal = MHD_HTTP_BAD_REQUEST;
  } else {
    r->module = m_modules.Find(r->target.path);
  }
  if (!r->module) return MHD_YES;
  if (r->method == "POST" && IsCrossSitePost(Header(c, "Origin"), Header(c, "Sec-Fetch-Site"),
                                             Header(c, MHD_HTTP_HEADER_HOST))) {
    r->refusal = MHD_HTTP_FORBIDDEN;  // the body is dropped, the module never called
    return MHD_YES;
  }
  // A link or a page elsewhere can make a browser GET anything, with the
  // user's cookie: what changes state waits for a form post.
  if (r->method != "POST" && r->module->PostOnly(r->target.query)) {
    r->refusal = MHD_HTTP_METHOD_NOT_ALLOWED;
    return MHD_YES;
  }
  r->input.announcedLength = static_cast<uint32_t>(announced);
  // A body of unknown length is not read: the module refuses it.
  if (announced == QN_UNKNOWN_LENGTH) return RunModule(c, r);
  if (announced <= kBodyInMemory) {
    r->input.body.reserve(static_cast<size_t>(announced));
    return MHD_YES;
  }
  r->input.bodyFile = std::make_unique<FileDescriptor>();
  if (!OpenUnnamedFile(r->input.bodyFile.get())) return Answer(c, r, MHD_HTTP_SERVICE_UNAVAILABLE);
  return MHD_YES;
}

// Keeps the body for a module, up to its announced length (the library lets
// no more through); drops it for anything else, within the same limit.
MHD_Result HttpListener::TakeBody(RequestState* r, const char* upload, size_t* uploadSize) {
  if (r->module && !r->status && !r->refusal) {
    ExtensionInput& in = r->input;
    if (*uploadSize > in.announcedLength - in.body.size() - in.fileBytes) return MHD_NO;
    if (in.bodyFile && fdio::WriteAll(in.bodyFile->Get(), upload, *uploadSize)) {
      in.fileBytes += *uploadSize;
    } else if (!in.bodyFile || BodyBackToMemory(&in)) {
      in.body.append(upload, *uploadSize);
    } else {
      return MHD_NO;
    }
  } else {
    r->dropped += *uploadSize;
    if (r->dropped > m_options.maxBody) return MHD_NO;
  }
  *uploadSize = 0;
  return MHD_YES;
}

MHD_Result HttpListener::Finish(MHD_Connection* c, RequestState* r) {
  if (r->status) return MHD_YES;  // answered already
  if (r->refusal) return Answer(c, r, r->refusal);
  if (r->module) return RunModule(c, r);
  if (r->target.path == "/") {
    uint64_t bytes = 0;
    ResponsePtr response = MakeStatusResponse(MHD_HTTP_FOUND, &bytes);
    if (response) MHD_add_response_header(response.get(), "Location", kLoginPageUrl);
    return Queue(c, r, MHD_HTTP_FOUND, std::move(response), bytes);
  }
  if (r->method != "GET" && r->method != "HEAD") return Answer(c, r, MHD_HTTP_METHOD_NOT_ALLOWED);
  return ServeFile(c, r);
}

MHD_Result HttpListener::RunModule(MHD_Connection* c, RequestState* r) {
  m_deadlines.Serving(DeadlineOf(r));
  r->input.method = r->method;
  r->input.query = r->target.query;
  r->input.path = r->target.path;
  CollectVariables(c, r->client, &r->input);
  // A fixed page costs less than the hand-off to a worker and back.
  if (r->method != "POST" && r->module->FixedPage(r->target.query)) {
    CallModule(r, false);
    return Queue(c, r, r->answerStatus, std::move(r->answer), r->answerBytes);
  }
  r->working = true;
  MHD_suspend_connection(c);
  m_workers.Post(&HttpListener::Work, r);
  return MHD_YES;
}

// On a worker: the module's call, then the connection goes on with its
// answer (a streamed answer has let it go on already).
void HttpListener::Work(void* request) {
  RequestState* r = static_cast<RequestState*>(request);
  MHD_Connection* c = r->conn;
  if (r->listener->CallModule(r, true)) return;
  r->handedBack = true;
  r->listener->m_handedBack.fetch_add(1);
  MHD_resume_connection(c);
}

// On the worker, when the answer grows large: the connection takes the
// answer now and the rest follows through the stream. From here on the
// request belongs to the connection: the worker keeps only the stream.
std::shared_ptr<AnswerStream> HttpListener::StartStream(void* cls, ExtensionRequest* request) {
  RequestState* r = static_cast<RequestState*>(cls);
  std::shared_ptr<AnswerStream> stream;
  ResponsePtr response =
      MakeModuleStreamResponse(request->HeaderPart(), request->TakeBody(), r->conn, &stream);
  if (!response) return nullptr;
  r->answerStatus = request->SentStatus();
  r->answer = std::move(response);
  r->answerBytes = 0;
  r->stream = stream;
  // The answer may be whole before the module returns: the access line
  // then has the result the module has given so far.
  stream->NoteResult(request->ResultCode());
  MHD_resume_connection(r->conn);
  return stream;
}

// True when the answer was streamed: r is then no longer the caller's.
bool HttpListener::CallModule(RequestState* r, bool mayStream) {
  ClientConnection client(r->conn, r->start);
  ExtensionRequest request(std::move(r->input), &client);
  if (mayStream) request.StreamAbove(kAnswerInMemory, &HttpListener::StartStream, r);
  request.Run(*r->module);
  if (request.Streamed()) return true;
  r->result = request.ResultCode();
  r->answerStatus = request.Status();
  r->answer = MakeModuleResponse(request.HeaderPart(), request.TakeBody(), &r->answerBytes);
  return false;
}

// Who may read a file was checked before: a kept answer is queued only
// after the same check.
MHD_Result HttpListener::ServeFile(MHD_Connection* c, RequestState* r) {
  StaticRoute route = RouteStaticPath(r->target.segments);
  if (route.area == StaticArea::kNone || m_installDir.empty())
    return Answer(c, r, MHD_HTTP_NOT_FOUND);
  if (route.area == StaticArea::kUserCache || route.area == StaticArea::kUserForm) {
    const char* agent = Header(c, MHD_HTTP_HEADER_USER_AGENT);
    CacheRequest request{route.user, r->client, agent ? agent : "", CookieHeader(c)};
    if (!CacheAccessAllowed(m_installDir, request)) return Answer(c, r, MHD_HTTP_NOT_FOUND);
  }
  const std::string relative = StaticRelativePath(route);
  if (auto kept = m_staticAnswers.Find(m_installFolder.Get(), relative))
    return QueueKept(c, r, *kept);
  FileDescriptor fd;
  uint64_t size = 0;
  bool plain = false;
  if (!OpenStaticFile(m_installDir, m_installFolder.Get(), route, &fd, &size, &plain))
    return Answer(c, r, MHD_HTTP_NOT_FOUND);
  // The version before the bytes: a change while they are read moves it on.
  FileVersion version;
  const bool keep =
      plain && size <= StaticAnswerCache::kLargestFile && GetFileVersion(fd.Get(), version);
  ResponsePtr response = MakeFileResponse(&fd, size);
  if (!response) return MHD_NO;
  AddFileHeaders(response.get(), route);
  if (!keep) return Queue(c, r, MHD_HTTP_OK, std::move(response), size);
  auto answer = std::make_shared<const StaticAnswer>(std::move(response), size);
  m_staticAnswers.Store(relative, version, answer);
  return QueueKept(c, r, *answer);
}

MHD_Result HttpListener::Answer(MHD_Connection* c, RequestState* r, int status) {
  uint64_t bytes = 0;
  ResponsePtr response = MakeStatusResponse(status, &bytes);
  // A module answers only a POST where it refuses the method.
  if (response && status == MHD_HTTP_METHOD_NOT_ALLOWED)
    MHD_add_response_header(response.get(), "Allow", r->module ? "POST" : "GET, HEAD");
  return Queue(c, r, status, std::move(response), bytes);
}

// A request from a trusted proxy stands for the client the proxy names, who
// is then held to the per-address limit here. False past the limit.
bool HttpListener::CountClient(MHD_Connection* c, RequestState* r) {
  if (!m_proxies.Contains(r->client)) return true;
  const char* realIp = Header(c, "X-Real-IP");
  r->client = m_proxies.ClientOf(r->client, ForwardedFor(c), realIp ? realIp : "");
  r->clientCounted = m_perAddress.Acquire(r->client);
  return r->clientCounted;
}
