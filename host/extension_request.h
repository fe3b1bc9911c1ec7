// One request handed to an extension module: the control block with the
// request as received (body read in advance: a large one from the file it
// was kept in, mapped), the server's callbacks, and
// what the module answered (status, header part, body), kept until the
// server sends it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

  // Calls the module once; afterwards Status, HeaderPart and Body hold the answer.
  void Run(const ExtensionModule& module);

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
};
