// The decoders of files written into the text of a body (an inline uuencoded
// file or BinHex block). They decode as the transfer decoders do and also keep
// what the file's link needs: the name of the "begin" line, or the BinHex
// header's name and type.
#pragma once
#include <string>

#include "mail/mime/binhex_decoder.h"
#include "mail/mime/uu_decoder.h"

// uudecode; the name is the text after "begin", the mode digits and the blanks
// ("attach.dat" when nothing follows them).
class CInlineUudecodeFilter : public CUudecodeFilter {
 public:
  explicit CInlineUudecodeFilter(COutputFilter* next) : CUudecodeFilter(next) {}

  COutputFilter* WriteText(const char* text) override;
  const std::string& GetName() const { return m_name; }

  // The name of a "begin" line that really opens a uuencoded file: "begin",
  // blanks, three or four octal mode digits, blanks and a name. False for any
  // other line ("begin the meeting" opens nothing).
  static bool ParseBeginLine(const char* line, std::string* name);

 private:
  std::string m_name;
  bool m_begun = false;
};

// BinHex 4.0; the data-fork bytes go to the next filter's WriteBytes in order.
class CInlineBinHexFilter : public COutputFilter, public CBinHexDecoder {
 public:
  explicit CInlineBinHexFilter(COutputFilter* next) : COutputFilter(next) {}
  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteChar(char c) override { return this; }
  COutputFilter* WriteBytes(const void* bytes, int count) override { return this; }
  // Decodes the characters still pending.
  bool Finish() override;

 private:
  void WriteData(const BYTE* bytes, size_t count) override;
};
