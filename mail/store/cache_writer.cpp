/*
 * Writes the cache file format onto an output stream. Texts pass through WriteCacheText, which
 * blanks any NUL and hands the text to WriteEncoded for its length prefix. Integers and flags go
 * out through the inherited WriteBytes. The scrambled writer overrides only the text path.
 * StartCacheFile picks the writer by mode and writes the opening words, so the caller continues
 * right after them.
 */
#include "mail/store/cache_writer.h"

#include <cstring>
#include <string>

#include "base/byte_buffer.h"
#include "base/scrambler.h"

namespace {

// Each NUL becomes a blank, so the copy keeps the input's length: "a\0b" turns into "a b".
std::string WithoutNul(std::string_view text) {
  std::string copy(text);
  for (char& c : copy) {
    if (c == '\0') c = ' ';
  }
  return copy;
}

}  // namespace

COutputFilter* CCacheWriter::WriteText(const char* text) {
  WriteCacheText(text ? std::string_view(text) : std::string_view());
  return this;
}

void CCacheWriter::WriteCacheText(std::string_view text) {
  // A copy is made only when a NUL is present; other texts are written straight from the caller's
  // view.
  if (text.find('\0') == std::string_view::npos) {
    WriteEncoded(text);
  } else {
    WriteEncoded(WithoutNul(text));
  }
}

void CCacheWriter::WriteEncoded(std::string_view text) {
  // A 5-byte text writes 05 00 and then the bytes. From 65535 bytes on, the length no longer fits
  // below the marker, so 0xFFFF is written and a NUL ends the text instead.
  if (text.size() < kLongForm) {
    WriteWord(uint16_t(text.size()));
    m_stream.write(text.data(), std::streamsize(text.size()));
    return;
  }
  WriteWord(kLongForm);
  m_stream.write(text.data(), std::streamsize(text.size()));
  m_stream.put('\0');
}

void CCacheWriter::WriteInt(int32_t value) {
  const uint32_t v = uint32_t(value);
  const char bytes[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                         char((v >> 24) & 0xFF)};
  WriteBytes(bytes, 4);
}

void CCacheWriter::WriteWord(uint16_t value) {
  const char bytes[2] = {char(value & 0xFF), char((value >> 8) & 0xFF)};
  WriteBytes(bytes, 2);
}

void CCacheWriter::WriteFlag(bool value) {
  const char byte = value ? 1 : 0;
  WriteBytes(&byte, 1);
}

void CScrambledCacheWriter::WriteCacheText(std::string_view text) {
  CByteBuffer scrambled;
  ScrambleText(scrambled, WithoutNul(text).c_str(), true);
  // The scrambled buffer is read as a NUL-terminated string, so it is measured only up to its
  // first NUL.
  WriteEncoded(reinterpret_cast<const char*>(scrambled.GetData()));
}

namespace {

std::unique_ptr<CCacheWriter> CreateCacheWriter(std::ostream& stream, int mode) {
  if (mode == kCacheModeScrambled) return std::make_unique<CScrambledCacheWriter>(stream);
  return std::make_unique<CCacheWriter>(stream);
}

}  // namespace

std::unique_ptr<CCacheWriter> StartCacheFile(std::ostream& stream, int mode, const char* cacheParam,
                                             uint16_t version) {
  std::unique_ptr<CCacheWriter> writer = CreateCacheWriter(stream, mode);
  writer->WriteWord(version);
  writer->WriteWord(uint16_t(mode));
  writer->WriteCacheText(cacheParam ? cacheParam : "");
  return writer;
}
