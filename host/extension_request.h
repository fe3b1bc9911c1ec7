// One request handed to an extension module: the control block with the
// request as received (body read in advance: a large one from the file it
// was kept in, mapped), the server's callbacks, and
// what the module answered (status, header part, body), kept until the
// server sends it, or from a size on sent as the module writes it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/answer_stream.h"
#include "host/client_connection.h"
#include "host/extension_module.h"
#include "platform/extension_block.h"
#include "platform/file_descriptor.h"
#include "platform/unnamed_file.h"

struct ExtensionInput {
  std::string method;            // as sent
  std::string query;             // raw, without '?'
  std::string path;              // decoded
  uint32_t announcedLength = 0;  // or QN_UNKNOWN_LENGTH
  std::string body;              // every byte received, at most the announced length
  // Instead of body, for a large one: the file holding fileBytes received.
  std::unique_ptr<FileDescriptor> bodyFile;
  uint64_t fileBytes = 0;
  // Server variables the request has (CONTENT_TYPE, HTTP_COOKIE, ...).
  std::vector<std::pair<std::string, std::string>> variables;
};

class ExtensionRequest {
 public:
  // client: the connection the module may ask about; without one the client
  // always counts as connected.
  explicit ExtensionRequest(ExtensionInput input, const ClientConnection* client = nullptr);
  ExtensionRequest(const ExtensionRequest&) = delete;
  ExtensionRequest& operator=(const ExtensionRequest&) = delete;

  // Once the module has sent its header and its body would pass threshold,
  // start(cls, this) hands the answer to the server and returns the stream
  // that carries the rest; null keeps it here.
  using StreamStarter = std::shared_ptr<AnswerStream> (*)(void* cls, ExtensionRequest* request);
  void StreamAbove(size_t threshold, StreamStarter start, void* cls) {
    m_streamAbove = threshold;
    m_startStream = start;
    m_startCls = cls;
  }

  // Calls the module once; afterwards Status, HeaderPart and Body hold the
  // answer, or the stream has carried it (then it is finished here).
  void Run(const ExtensionModule& module);
  bool Streamed() const { return m_stream != nullptr; }
  // The status of an answer whose header is sent.
  int SentStatus() const { return FinalStatus(QN_STATUS_SUCCESS); }

  int Status() const { return m_status; }
  // The module's result code, -1 when it reported none.
  int ResultCode() const { return m_ecb.nResultCode; }
  const std::string& HeaderPart() const { return m_headers; }
  const std::string& Body() const { return m_body; }
  std::string TakeBody() { return std::move(m_body); }

 private:
  static int GetServerVariable(void* conn, const char* name, char* buf, uint32_t* size);
  static int WriteClient(void* conn, const void* buf, uint32_t* bytes);
  static int ReadClient(void* conn, void* buf, uint32_t* size);
  static int SendResponseHeader(void* conn, const char* status, const char* headers);
  static int IsClientConnected(void* conn);

  int FinalStatus(uint32_t result) const;
  void HandOverBody();
  bool Write(const char* data, size_t size);
  void BeginStream();

  ExtensionInput m_input;
  const ClientConnection* m_client;
  QN_EXTENSION_CONTROL_BLOCK m_ecb;
  MappedFile m_mappedBody;
  uint64_t m_fileRead = 0;  // bytes of the body file ReadClient has given
  bool m_headerSent = false;
  int m_sentStatus = 0;
  int m_status = 500;
  std::string m_headers;
  std::string m_body;
  uint64_t m_owed = UINT64_MAX;  // body bytes the header declares, when it does
  uint64_t m_written = 0;        // body bytes the module has written
  size_t m_streamAbove = 0;
  StreamStarter m_startStream = nullptr;
  void* m_startCls = nullptr;
  std::shared_ptr<AnswerStream> m_stream;
};
