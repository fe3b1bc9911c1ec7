// The HTTP side of qnhttpd on libmicrohttpd: a few event threads multiplex
// the connections (epoll); module calls run on a bounded pool of workers,
// the connection suspended meanwhile, so a request waiting for its answer
// holds no thread. With limits on connections, connections per address (per forwarded client
// behind a trusted proxy), idle time, the time to send a request's head and
// the rate of its body. Module POSTs from other sites are refused. Each request
// goes to a module (/bin/<module>), to a page file of the installation, or
// to "/" (a redirect to the login page).
#pragma once
#include <microhttpd.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "host/address_count.h"
#include "host/answer_stream.h"
#include "host/connection_deadline.h"
#include "host/forwarded_address.h"
#include "host/heap_release.h"
#include "host/host_options.h"
#include "host/module_table.h"
#include "host/static_answer_cache.h"
#include "host/worker_pool.h"
#include "platform/file_descriptor.h"

class ExtensionRequest;
struct RequestState;
struct ConnectionContext;

class HttpListener {
 public:
  // installDir: the resolved installation folder, "" when unknown (no files
  // are served then). modules must outlive the server.
  HttpListener(const HostOptions& options, std::string installDir, const ModuleTable& modules);
  ~HttpListener() { Stop(); }
  HttpListener(const HttpListener&) = delete;
  HttpListener& operator=(const HttpListener&) = delete;

  bool Start(std::string* error);
  // The port listened on (the chosen one when the options gave 0).
  uint16_t Port() const;
  // Stops accepting, lets the module calls in flight end (their clients
  // count as gone), then ends the connections.
  void Stop();

 private:
  static MHD_Result OnRequest(void* cls, MHD_Connection* c, const char* url, const char* method,
                              const char* version, const char* upload, size_t* uploadSize,
                              void** reqCls);
  static void* OnUri(void* cls, const char* uri, MHD_Connection* c);
  static void OnCompleted(void* cls, MHD_Connection* c, void** reqCls,
                          MHD_RequestTerminationCode code);
  static size_t KeepEscapes(void* cls, MHD_Connection* c, char* s);
  static void OnConnection(void* cls, MHD_Connection* c, void** socketContext,
                           MHD_ConnectionNotificationCode code);
  static void OnTick(void* cls, size_t connections);
  void MakeRoom(ConnectionContext* context);

  MHD_Result Begin(MHD_Connection* c, RequestState* r);
  MHD_Result TakeBody(RequestState* r, const char* upload, size_t* uploadSize);
  MHD_Result Finish(MHD_Connection* c, RequestState* r);
  MHD_Result RunModule(MHD_Connection* c, RequestState* r);
  static void Work(void* request);
  static std::shared_ptr<AnswerStream> StartStream(void* cls, ExtensionRequest* request);
  bool CallModule(RequestState* r, bool mayStream);
  MHD_Result ServeFile(MHD_Connection* c, RequestState* r);
  MHD_Result Answer(MHD_Connection* c, RequestState* r, int status);
  bool CountClient(MHD_Connection* c, RequestState* r);

  HostOptions m_options;
  std::string m_installDir;
  FileDescriptor m_installFolder;  // m_installDir, open for looking files up below it
  const ModuleTable& m_modules;
  MHD_Daemon* m_daemon = nullptr;
  ConnectionDeadlines m_deadlines;
  TrustedProxies m_proxies;
  AddressCount m_perAddress;  // used only with trusted proxies
  WorkerPool m_workers;
  // Answers back from a worker whose requests have not yet ended.
  std::atomic<int> m_handedBack{0};
  StaticAnswerCache m_staticAnswers;
  HeapRelease m_heap;  // used on the watchdog's thread
};
