// CPageOutput: where a rendered page goes. The engine and the page variables
// write through it, so a page can be rendered into a request's response
// (CHtmlOutput) or into memory (CStringPageOutput).
#pragma once
#include <cstddef>
#include <string>

#include "platform/cstring.h"

class CPageOutput {
 public:
  CPageOutput() = default;
  virtual ~CPageOutput() = default;
  CPageOutput(const CPageOutput&) = delete;
  CPageOutput& operator=(const CPageOutput&) = delete;

  virtual void Write(const char* bytes, size_t count) = 0;
  // Bytes known to hold no NUL (a template's literal text, digits): an output
  // that ends a text at its first NUL need not look for one.
  virtual void WriteNulFree(const char* bytes, size_t count) { Write(bytes, count); }
  // The bytes written so far, where the output keeps them (else 0), and room
  // for about bytes more: a list knows its length after its first row.
  virtual size_t GetWrittenSize() const { return 0; }
  virtual void ReserveMore(size_t) {}

  // A text up to its NUL.
  void Write(const char* text);
  void Write(const CString& text) { Write(text.c_str(), size_t(text.GetLength())); }
  // A decimal number ("%d").
  void WriteNumber(long long value);
};

// Collects the page in memory.
class CStringPageOutput : public CPageOutput {
 public:
  using CPageOutput::Write;
  void Write(const char* bytes, size_t count) override { m_text.append(bytes, count); }
  size_t GetWrittenSize() const override { return m_text.size(); }
  void ReserveMore(size_t bytes) override { m_text.reserve(m_text.size() + bytes); }

  const std::string& GetText() const { return m_text; }
  void Clear() { m_text.clear(); }

 private:
  std::string m_text;
};
