// CHttpServerContext: one request as a handler sees it: the server's control
// block, the response status, the output buffer (header lines first, then the
// body) and whether the dispatch layer still sends the response.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/cstring.h"
#include "platform/extension_block.h"
#include "platform/types.h"

class CHttpServer;

class CHttpServerContext {
 public:
  CHttpServerContext(CHttpServer* server, QN_EXTENSION_CONTROL_BLOCK* ecb);
  CHttpServerContext(const CHttpServerContext&) = delete;
  CHttpServerContext& operator=(const CHttpServerContext&) = delete;

  QN_EXTENSION_CONTROL_BLOCK* GetECB() const { return m_pECB; }
  CHttpServer* GetServer() const { return m_pServer; }

  DWORD GetStatusCode() const { return m_dwStatusCode; }
  void SetStatusCode(DWORD status) { m_dwStatusCode = status; }
  // Tells the host the request's result code, which its access log shows.
  void SetResultCode(int code);

  // A file the installation lacks, which left the request without its page
  // (a template, say); the bare error page names it.
  void NoteMissingFile(const char* name) { m_strMissingFile = name; }
  const CString& GetMissingFile() const { return m_strMissingFile; }

  // Bytes of the request text: the received body for POST, the query for GET.
  DWORD GetBytesReceived() const { return m_dwBytesReceived; }

  // Body text; skipped when the context has no output buffer.
  CHttpServerContext& operator<<(const char* text);
  CHttpServerContext& operator<<(const CString& text);
  CHttpServerContext& operator<<(int value);
  CHttpServerContext& operator<<(unsigned int value);
  CHttpServerContext& operator<<(long value);
  CHttpServerContext& operator<<(unsigned long value);
  // count bytes of body text, NULs included.
  void Write(const char* bytes, size_t count);

  // Header lines ("Name: value\r\n" each); everything written so far becomes
  // the header part of the response.
  void AddHeader(const char* text);
  // The page frame of the extension (see CHttpServer).
  void StartContent();
  void WriteTitle();
  void EndContent();

  // Copies a server variable into buffer (NUL included); *size is the room in
  // and the bytes copied out. False when the server has no such variable.
  bool GetServerVariable(const char* name, char* buffer, DWORD* size) const;
  bool GetServerVariable(const char* name, CString& value) const;

  // A handler that answers by itself: clear the flag, send the status line
  // (this context's status) with header text it formats itself, ending in the
  // empty line, then write the body with WriteClient.
  void ClearSendHeaders() { m_bSendHeaders = false; }
  bool SendResponseHeader(const char* headerText);
  bool WriteClient(const void* data, DWORD length);

  // Sends the status line, the header lines written with AddHeader, the
  // body's length and the body written so far: the answer is whole, and the
  // client has it while the handler ends its work. Nothing may be written
  // after. Called at the latest by the dispatch layer, when the handler has
  // not answered by itself. False when the answer could not be sent.
  bool SendAnswer();

  // The dispatch layer's side.
  bool ShouldSendHeaders() const { return m_bSendHeaders; }
  void SetBytesReceived(DWORD bytes) { m_dwBytesReceived = bytes; }
  bool HasStream() const { return m_pStream != nullptr; }
  // The bytes written so far, and room for about bytes more: a writer that
  // can tell how long the rest of its answer is spares the growing copies.
  size_t GetWrittenSize() const { return m_pStream ? m_pStream->size() : 0; }
  void ReserveMore(size_t bytes);
  void SetStream(std::unique_ptr<std::string> stream) { m_pStream = std::move(stream); }
  // Forgets what was written (a failed call answers with its page only).
  void ResetStream();
  std::string GetHeaderPart() const;
  // The body as written, without a copy: valid until the next write.
  std::string_view GetBodyPart() const;

 private:
  QN_EXTENSION_CONTROL_BLOCK* m_pECB;
  CHttpServer* m_pServer;
  DWORD m_dwStatusCode = 200;
  std::unique_ptr<std::string> m_pStream;
  size_t m_nEndOfHeaders = 0;
  bool m_bSendHeaders = true;
  bool m_bAnswerFailed = false;
  DWORD m_dwBytesReceived = 0;
  CString m_strMissingFile;
};
