// Mailbox names as an IMAP4 server writes them (modified UTF-7: printable
// US-ASCII as itself, "&" as "&-", every other run as "&", the modified
// base64 of its UTF-16 big-endian units, and "-") and as the system keeps
// them (Shift_JIS). Each filter converts exactly the bytes of one write: a
// name goes through in one call.
#pragma once
#include <cstddef>

#include "mail/mime/output_filter.h"
#include "platform/cstring.h"
#include "platform/types.h"

// Shift_JIS to modified UTF-7. The encoding is canonical: an "&" after
// Japanese text closes the base64 run first ("&ZeU-&-").
class CMutf7EncodeFilter : public COutputFilter {
 public:
  explicit CMutf7EncodeFilter(COutputFilter* next) : COutputFilter(next) {}
  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteChar(char c) override;
  COutputFilter* WriteBytes(const void* bytes, int count) override;
  COutputFilter* WriteString(const CString& text) override;

 private:
  void Encode(const BYTE* s, size_t n);
  void EncodeRun(const BYTE* s, size_t n);
};

// Modified UTF-7 to Shift_JIS, leniently: a run without its closing "-" is
// still decoded; a unit that code page 932 lacks becomes '?'.
class CMutf7DecodeFilter : public COutputFilter {
 public:
  explicit CMutf7DecodeFilter(COutputFilter* next) : COutputFilter(next) {}
  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteChar(char c) override;
  COutputFilter* WriteBytes(const void* bytes, int count) override;
  COutputFilter* WriteString(const CString& text) override;

 private:
  void Decode(const char* s, size_t n);
  void DecodeRun(const char* chars, size_t n);
};

// The base64 stage alone: RFC 2045's alphabet with ',' for '/', no padding.
class CModifiedBase64EncodeFilter : public COutputFilter {
 public:
  explicit CModifiedBase64EncodeFilter(COutputFilter* next) : COutputFilter(next) {}
  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteChar(char c) override;
  COutputFilter* WriteBytes(const void* bytes, int count) override;
  COutputFilter* WriteString(const CString& text) override;

 private:
  void Encode(const void* bytes, size_t n);
};

class CModifiedBase64DecodeFilter : public COutputFilter {
 public:
  explicit CModifiedBase64DecodeFilter(COutputFilter* next) : COutputFilter(next) {}
  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteChar(char c) override;
  COutputFilter* WriteBytes(const void* bytes, int count) override;
  COutputFilter* WriteString(const CString& text) override;

 private:
  void Decode(const char* chars, size_t n);
};

// A whole name through each filter.
CString EncodeMailboxNameMutf7(const CString& sjisName);
CString DecodeMailboxNameMutf7(const CString& wireName);
