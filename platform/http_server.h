// CHttpServer: the request-dispatch layer under the extension classes. It
// turns a request into a call of one handler of the class's command table
// (command_table.h), with the parameters bound by name or position, and what
// the handler wrote into the response. Requests that reach no handler get the
// layer's own answers: 400, 413, 500, 501 and 204.
//
// The object is shared by all request threads and holds no per-request state;
// its one lock guards the first parse of each command's declaration.
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/command_table.h"
#include "platform/extension_block.h"
#include "platform/http_context.h"
#include "platform/parameter_declaration.h"
#include "platform/types.h"

// Extension version 4.0: major in the high word.
constexpr DWORD kExtensionVersion = 4u << 16 | 0u;

class CHttpServer {
 public:
  explicit CHttpServer(char delimiter = '&');
  virtual ~CHttpServer();
  CHttpServer(const CHttpServer&) = delete;
  CHttpServer& operator=(const CHttpServer&) = delete;

  // The module entry points.
  virtual BOOL GetExtensionVersion(QN_VERSION_INFO* version);
  virtual DWORD HttpExtensionProc(QN_EXTENSION_CONTROL_BLOCK* ecb);
  virtual BOOL TerminateExtension(DWORD flags);

  virtual const CommandTable& GetCommandTable() const = 0;
  // The text of the page title.
  virtual const char* GetTitle() const;

  // The page frame.
  virtual void StartContent(CHttpServerContext* ctxt);  // "Content-Type: text/html"
  virtual void WriteTitle(CHttpServerContext* ctxt);    // <html><head><title>...<body>
  virtual void EndContent(CHttpServerContext* ctxt);    // </body></html>

  char GetDelimiter() const { return m_cDelimiter; }

 protected:
  // Per-request start-up; false fails the request with 500.
  virtual bool InitInstance(CHttpServerContext* ctxt);
  // The output buffer; null makes the answer 204 without a page.
  virtual std::unique_ptr<std::string> ConstructStream();
  // Selects, binds and calls the command for the request text. Returns 0,
  // or the status of a call that failed (400, 500, 501).
  virtual int CallFunction(CHttpServerContext* ctxt, bool isPost, std::string& text);
  // The page of a failed call, written into the output buffer.
  virtual void OnParseError(CHttpServerContext* ctxt, int status);

 private:
  const ParameterDeclaration* GetDeclaration(const CommandEntry& entry);
  int ReadRequestText(CHttpServerContext& ctxt, bool isPost, std::string& text);
  int Dispatch(CHttpServerContext& ctxt, bool isPost, std::string& text);
  DWORD RefuseMethod(CHttpServerContext& ctxt);
  DWORD Finish(CHttpServerContext& ctxt, bool failed);

  char m_cDelimiter;
  std::mutex m_declarationLock;
  std::map<const CommandEntry*, std::unique_ptr<ParameterDeclaration>> m_declarations;
};
