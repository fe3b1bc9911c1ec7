#include "mail/mime/mutf7_filters.h"

#include <cstring>
#include <string>

#include "base/byte_buffer.h"
#include "mail/mime/base64.h"
#include "mail/mime/byte_buffer_filter.h"
#include "platform/cp932.h"
#include "platform/types.h"

namespace {

// Bytes go out as base64 in pieces of 54, characters come in in pieces of 72
// (a multiple of four and of three, so the pieces join into the whole).
const size_t kEncodePiece = 54;
const size_t kDecodePiece = 72;

bool IsLead(BYTE b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Printable US-ASCII other than "&" stands for itself.
bool IsDirect(BYTE b) {
  return b >= 0x20 && b <= 0x7E && b != '&';
}

bool IsHighSurrogate(char16_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char16_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

size_t TextLength(const char* text) {
  return text ? strlen(text) : 0;
}

size_t ByteCount(const void* bytes, int count) {
  return bytes && count > 0 ? size_t(count) : 0;
}

// The end of a base64 run that starts at s[i]: a lead byte takes the byte
// after it whatever that is; a direct byte or "&" ends the run.
size_t RunEnd(const BYTE* s, size_t i, size_t n) {
  while (i < n && !IsDirect(s[i]) && s[i] != '&') i += IsLead(s[i]) && i + 1 < n ? 2 : 1;
  return i;
}

// The Shift_JIS of a run as UTF-16 big-endian bytes.
std::string Utf16BigEndian(const BYTE* s, size_t n) {
  std::u16string units = cp932::ToUtf16(std::string(reinterpret_cast<const char*>(s), n));
  std::string bytes;
  bytes.reserve(units.size() * 2);
  for (char16_t u : units) {
    bytes += char(u >> 8);
    bytes += char(u & 0xFF);
  }
  return bytes;
}

// UTF-16 big-endian bytes as Shift_JIS, up to the first zero unit; an odd last
// byte is ignored. A unit code page 932 lacks, and a surrogate pair, give '?'.
std::string ShiftJisOf(const std::string& bytes) {
  std::string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char16_t u = char16_t(BYTE(bytes[i]) << 8 | BYTE(bytes[i + 1]));
    if (u == 0) break;
    if (IsHighSurrogate(u) && i + 3 < bytes.size() &&
        IsLowSurrogate(char16_t(BYTE(bytes[i + 2]) << 8 | BYTE(bytes[i + 3])))) {
      i += 2;
      text += '?';
      continue;
    }
    text += cp932::FromUnit(u);
  }
  return text;
}

// Decodes n base64 characters piece by piece, each piece's bytes to write; the
// last piece also takes the unfinished group (three characters give two
// bytes, two give one, one is ignored).
template <typename Write>
void DecodeModifiedBase64(const char* chars, size_t n, Write write) {
  CBase64Decoder decoder(Base64Alphabet::kMailboxName);
  BYTE bytes[kDecodePiece];  // a piece's 54 bytes, a carried group and the last
  for (size_t at = 0; at < n; at += kDecodePiece) {
    size_t length = n - at < kDecodePiece ? n - at : kDecodePiece;
    int count = decoder.Decode(chars + at, length, bytes);
    if (at + length == n) count += decoder.Finish(bytes + count);
    write(bytes, count);
  }
}

}  // namespace

// Shift_JIS to modified UTF-7

COutputFilter* CMutf7EncodeFilter::WriteText(const char* text) {
  Encode(reinterpret_cast<const BYTE*>(text), TextLength(text));
  return this;
}

COutputFilter* CMutf7EncodeFilter::WriteChar(char c) {
  Encode(reinterpret_cast<const BYTE*>(&c), 1);
  return this;
}

COutputFilter* CMutf7EncodeFilter::WriteBytes(const void* bytes, int count) {
  Encode(static_cast<const BYTE*>(bytes), ByteCount(bytes, count));
  return this;
}

COutputFilter* CMutf7EncodeFilter::WriteString(const CString& text) {
  Encode(reinterpret_cast<const BYTE*>(text.c_str()), size_t(text.GetLength()));
  return this;
}

// Direct segments alternate with "&-" and base64 runs; every direct segment is
// written, an empty one too, so an empty name gives one empty text.
void CMutf7EncodeFilter::Encode(const BYTE* s, size_t n) {
  size_t i = 0;
  for (;;) {
    size_t start = i;
    while (i < n && IsDirect(s[i])) ++i;
    COutputFilter::WriteText(
        std::string(reinterpret_cast<const char*>(s + start), i - start).c_str());
    if (i == n) return;
    if (s[i] == '&') {
      COutputFilter::WriteChar('&');
      COutputFilter::WriteChar('-');
      ++i;
      continue;
    }
    start = i;
    i = RunEnd(s, i, n);
    EncodeRun(s + start, i - start);
    if (i == n) return;
  }
}

void CMutf7EncodeFilter::EncodeRun(const BYTE* s, size_t n) {
  std::string bytes = Utf16BigEndian(s, n);
  COutputFilter::WriteChar('&');
  CModifiedBase64EncodeFilter base64(m_next);
  base64.WriteBytes(bytes.data(), int(bytes.size()));
  COutputFilter::WriteChar('-');
}

// Modified UTF-7 to Shift_JIS

COutputFilter* CMutf7DecodeFilter::WriteText(const char* text) {
  Decode(text, TextLength(text));
  return this;
}

COutputFilter* CMutf7DecodeFilter::WriteChar(char c) {
  Decode(&c, 1);
  return this;
}

COutputFilter* CMutf7DecodeFilter::WriteBytes(const void* bytes, int count) {
  Decode(static_cast<const char*>(bytes), ByteCount(bytes, count));
  return this;
}

COutputFilter* CMutf7DecodeFilter::WriteString(const CString& text) {
  Decode(text.c_str(), size_t(text.GetLength()));
  return this;
}

// A run without its closing "-" ends with the name.
void CMutf7DecodeFilter::Decode(const char* s, size_t n) {
  size_t i = 0;
  while (i < n) {
    size_t start = i;
    while (i < n && s[i] != '&') ++i;
    if (i > start) COutputFilter::WriteText(std::string(s + start, i - start).c_str());
    if (i == n) return;
    start = ++i;
    while (i < n && s[i] != '-') ++i;
    DecodeRun(s + start, i - start);
    if (i < n) ++i;
  }
}

void CMutf7DecodeFilter::DecodeRun(const char* chars, size_t n) {
  if (n == 0) {
    COutputFilter::WriteChar('&');
    return;
  }
  std::string bytes;
  DecodeModifiedBase64(chars, n, [&bytes](const BYTE* b, int count) {
    bytes.append(reinterpret_cast<const char*>(b), size_t(count));
  });
  COutputFilter::WriteText(ShiftJisOf(bytes).c_str());
}

// Bytes to modified base64

COutputFilter* CModifiedBase64EncodeFilter::WriteText(const char* text) {
  Encode(text, TextLength(text));
  return this;
}

COutputFilter* CModifiedBase64EncodeFilter::WriteChar(char c) {
  Encode(&c, 1);
  return this;
}

COutputFilter* CModifiedBase64EncodeFilter::WriteBytes(const void* bytes, int count) {
  Encode(bytes, ByteCount(bytes, count));
  return this;
}

COutputFilter* CModifiedBase64EncodeFilter::WriteString(const CString& text) {
  Encode(text.c_str(), size_t(text.GetLength()));
  return this;
}

void CModifiedBase64EncodeFilter::Encode(const void* bytes, size_t n) {
  const BYTE* b = static_cast<const BYTE*>(bytes);
  char chars[kEncodePiece / 3 * 4];
  for (size_t at = 0; at < n; at += kEncodePiece) {
    size_t length = n - at < kEncodePiece ? n - at : kEncodePiece;
    char* end = Base64EncodeTo(b + at, length, chars, Base64Alphabet::kMailboxName);
    COutputFilter::WriteBytes(chars, int(end - chars));
  }
}

// Modified base64 to bytes

COutputFilter* CModifiedBase64DecodeFilter::WriteText(const char* text) {
  Decode(text, TextLength(text));
  return this;
}

// One character is never a whole byte: nothing but an empty write goes on.
COutputFilter* CModifiedBase64DecodeFilter::WriteChar(char c) {
  Decode(&c, 1);
  return this;
}

COutputFilter* CModifiedBase64DecodeFilter::WriteBytes(const void* bytes, int count) {
  Decode(static_cast<const char*>(bytes), ByteCount(bytes, count));
  return this;
}

COutputFilter* CModifiedBase64DecodeFilter::WriteString(const CString& text) {
  Decode(text.c_str(), size_t(text.GetLength()));
  return this;
}

void CModifiedBase64DecodeFilter::Decode(const char* chars, size_t n) {
  DecodeModifiedBase64(
      chars, n, [this](const BYTE* bytes, int count) { COutputFilter::WriteBytes(bytes, count); });
}

// Whole names

namespace {

template <typename Filter>
CString Convert(const CString& name) {
  CByteBuffer buffer;
  CByteBufferFilter sink(buffer);
  Filter filter(&sink);
  filter.WriteString(name);
  return CString(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

}  // namespace

CString EncodeMailboxNameMutf7(const CString& sjisName) {
  return Convert<CMutf7EncodeFilter>(sjisName);
}

CString DecodeMailboxNameMutf7(const CString& wireName) {
  return Convert<CMutf7DecodeFilter>(wireName);
}
