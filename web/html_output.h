// CHtmlOutput: the page output of one request: the body of its response.
#pragma once
#include "web/page_output.h"

class CHttpServerContext;

class CHtmlOutput : public CPageOutput {
 public:
  explicit CHtmlOutput(CHttpServerContext* ctxt) : m_pCtxt(ctxt) {}

  using CPageOutput::Write;
  // The bytes as one text: it ends at the first NUL among them.
  void Write(const char* bytes, size_t count) override;
  void WriteNulFree(const char* bytes, size_t count) override;
  void WriteBytes(const void* bytes, int count);
  size_t GetWrittenSize() const override;
  void ReserveMore(size_t bytes) override;

 private:
  CHttpServerContext* m_pCtxt;  // not owned
};
