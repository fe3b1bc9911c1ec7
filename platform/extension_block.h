// The extension control block shared by the host (qnhttpd) and the extension
// modules: one per request, filled by the host, read by the dispatch layer.
#pragma once
#include <cstddef>
#include <cstdint>

extern "C" {

// Announced body length when the client did not state one.
#define QN_UNKNOWN_LENGTH 0xFFFFFFFFu

#define QN_STATUS_SUCCESS 1
#define QN_STATUS_ERROR 4

#define QN_MAX_DESC_LEN 256

struct CommandTable;

struct QN_VERSION_INFO {
  uint32_t dwExtensionVersion;  // major in the high word, minor in the low word
  char lpszExtensionDesc[QN_MAX_DESC_LEN];
  // Added later, zeroed by the server before the call: the module's command
  // table and query delimiter, so that the server refuses a command the table
  // keeps for POST before the module sees the request. Null: no such rows.
  const CommandTable* pCommandTable;
  char cDelimiter;
};

struct QN_EXTENSION_CONTROL_BLOCK;

// Copies a server variable (CONTENT_TYPE, HTTP_COOKIE, HTTP_USER_AGENT,
// REMOTE_ADDR, REMOTE_HOST) into buf, NUL included; *size is the buffer size in
// and the bytes copied out. Returns 0 when the variable is unknown or the
// buffer too small (then *size holds the size needed).
typedef int (*QN_GET_SERVER_VARIABLE)(void* conn, const char* name, char* buf, uint32_t* size);
// Writes *bytes bytes to the client; *bytes receives the number written.
typedef int (*QN_WRITE_CLIENT)(void* conn, const void* buf, uint32_t* bytes);
// Reads more of the body; *size is the room in and the bytes read out (0 at end).
typedef int (*QN_READ_CLIENT)(void* conn, void* buf, uint32_t* size);
// Sends the status line ("200 OK") and the header part, which ends with the
// empty line; later WriteClient calls are the body.
typedef int (*QN_SEND_RESPONSE_HEADER)(void* conn, const char* status, const char* headers);
// 1 while the client is still connected, 0 once it has closed or reset the
// connection or the server is stopping: the module may stop its work then.
typedef int (*QN_IS_CLIENT_CONNECTED)(void* conn);

struct QN_EXTENSION_CONTROL_BLOCK {
  uint32_t cbSize;
  void* ConnID;
  uint32_t dwHttpStatusCode;  // set by the module
  const char* lpszMethod;
  const char* lpszQueryString;  // raw, without '?'
  const char* lpszPathInfo;
  uint32_t cbTotalBytes;  // announced length, or QN_UNKNOWN_LENGTH
  uint32_t cbAvailable;   // body bytes already received (in lpbData)
  const unsigned char* lpbData;
  QN_GET_SERVER_VARIABLE GetServerVariable;
  QN_WRITE_CLIENT WriteClient;
  QN_READ_CLIENT ReadClient;
  QN_SEND_RESPONSE_HEADER SendResponseHeader;
  // Added later: present when cbSize reaches past it (QN_HAS_CLIENT_CHECK).
  QN_IS_CLIENT_CONNECTED IsClientConnected;
  // Added later (QN_HAS_RESULT_CODE): the module's result code of the request,
  // for the access log; the host sets -1, which means none.
  int32_t nResultCode;
};

#define QN_HAS_CLIENT_CHECK(ecb)                                                                   \
  ((ecb)->cbSize >=                                                                                \
       offsetof(QN_EXTENSION_CONTROL_BLOCK, IsClientConnected) + sizeof(QN_IS_CLIENT_CONNECTED) && \
   (ecb)->IsClientConnected != nullptr)

#define QN_HAS_RESULT_CODE(ecb) \
  ((ecb)->cbSize >= offsetof(QN_EXTENSION_CONTROL_BLOCK, nResultCode) + sizeof(int32_t))

// The three entry points every module exports.
typedef int (*QN_GET_EXTENSION_VERSION_FN)(QN_VERSION_INFO* version);
typedef uint32_t (*QN_HTTP_EXTENSION_PROC_FN)(QN_EXTENSION_CONTROL_BLOCK* ecb);
typedef int (*QN_TERMINATE_EXTENSION_FN)(uint32_t flags);
}
