// Drives an extension module the way the host does: fills a control block,
// calls HttpExtensionProc and captures what the module sent.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "platform/extension_block.h"

struct ModuleRequest {
  std::string method = "GET";
  std::string query;
  std::string pathInfo;
  std::string body;
  // Announced body length; kBodyLength announces body.size().
  static constexpr uint32_t kBodyLength = 0xFFFFFFFEu;
  uint32_t announced = kBodyLength;
  // Bytes of the body handed over up front; the rest comes through ReadClient
  // in blocks of readBlock bytes.
  uint32_t available = 0xFFFFFFFFu;
  uint32_t readBlock = 7;
  std::map<std::string, std::string> serverVariables;
};

struct ModuleResponse {
  uint32_t result = 0;     // HttpExtensionProc's return value
  uint32_t ecbStatus = 0;  // dwHttpStatusCode after the call
  int headerCalls = 0;
  std::string statusLine;  // "200 OK"
  // The header part as sent, with its empty line, less its Content-Length
  // line, whose value is declaredLength (-1 without one).
  std::string headers;
  int64_t declaredLength = -1;
  std::string body;
  bool queryKept = false;  // the control block's query pointer is the one handed in
};

// One request through an entry point.
ModuleResponse CallExtension(QN_HTTP_EXTENSION_PROC_FN proc, const ModuleRequest& request);

// A module loaded with dlopen, as the host loads it.
class ModuleHandle {
 public:
  // path: the module file, for example QN_MODULE_DIR "/qnpull.so".
  explicit ModuleHandle(const std::string& path);
  ~ModuleHandle();
  ModuleHandle(const ModuleHandle&) = delete;
  ModuleHandle& operator=(const ModuleHandle&) = delete;

  bool IsLoaded() const { return m_handle && m_version && m_proc && m_terminate; }
  const std::string& GetError() const { return m_error; }

  QN_GET_EXTENSION_VERSION_FN GetVersion() const { return m_version; }
  QN_HTTP_EXTENSION_PROC_FN GetProc() const { return m_proc; }
  QN_TERMINATE_EXTENSION_FN GetTerminate() const { return m_terminate; }

  ModuleResponse Call(const ModuleRequest& request) const { return CallExtension(m_proc, request); }

 private:
  void* m_handle = nullptr;
  QN_GET_EXTENSION_VERSION_FN m_version = nullptr;
  QN_HTTP_EXTENSION_PROC_FN m_proc = nullptr;
  QN_TERMINATE_EXTENSION_FN m_terminate = nullptr;
  std::string m_error;
};
